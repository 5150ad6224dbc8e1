// Printer device contexts over cairo's PDF surface, and their documents as spooler jobs.
#include "host/gdi/Printing.h"

#include "host/base/LastError.h"
#include "host/gdi/DisplayListDC.h"
#include "host/gdi/DisplayListRecorder.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/ObjectTable.h"
#include "host/gdi/PrinterDevice.h"
#include "host/spooler/Spooler.h"

#include <cairo-pdf.h>

#include <cstring>

namespace host {
namespace {

// Printing runs through a cairo PDF surface whose output is gathered in memory and handed to the
// spooler in one piece. Between documents the DC draws into a dummy image; StartDocA opens the
// spooler job and swaps in the PDF surface, and EndDoc finishes it, writes the gathered bytes and
// puts the dummy back. The shared state is the DC's PrinterDevice: a nonzero job marks an open
// document and pageOpen an open page, and the calls check these to enforce their order. When the
// DC has a recorder, the page and document calls go to the display list code before job is looked
// at.
constexpr double kPointsPerInch = 72.0;
constexpr int kDefaultDpi = 600;

struct PaperMillimetres {
    SHORT paper;
    double width;
    double height;
};
constexpr PaperMillimetres kPapers[] = {
    {DMPAPER_LETTER, 215.9, 279.4}, {DMPAPER_LEGAL, 215.9, 355.6}, {DMPAPER_A3, 297, 420},
    {DMPAPER_A4, 210, 297},         {DMPAPER_A5, 148, 210},        {DMPAPER_B5, 182, 257},
};

PaperMillimetres PaperOf(SHORT paper) {
    for (const auto& p : kPapers)
        if (p.paper == paper)
            return p;
    // The fallback is taken by position, so A4 must stay the fourth entry of kPapers.
    return kPapers[3]; // A4
}

int Pixels(double millimetres, int dpi) {
    // Adding 0.5 rounds to the nearest pixel: 210 mm at 600 dpi is 4960.63, giving 4961.
    return static_cast<int>(millimetres * dpi / 25.4 + 0.5);
}

// The device mode in effect: the caller's, else the printer's current one.
std::vector<BYTE> DevModeFor(HANDLE printer, const DEVMODEA* given) {
    // A structure reaching dmFormName holds every field CreateDCA reads. One that is shorter, or
    // longer than DEVMODEA, is ignored in favour of the printer's own mode rather than refused.
    if (given != nullptr && given->dmSize >= offsetof(DEVMODEA, dmFormName) &&
        given->dmSize <= sizeof(DEVMODEA)) {
        // The buffer starts zeroed, so fields past the caller's dmSize read as 0.
        std::vector<BYTE> bytes(sizeof(DEVMODEA));
        std::memcpy(bytes.data(), given, given->dmSize);
        return bytes;
    }
    // Mode 0 only asks for the size. The comparison is made in LONG so that a negative error stays
    // negative instead of turning into a huge unsigned size; the empty vector then tells CreateDCA
    // to fail.
    LONG size = DocumentPropertiesA(nullptr, printer, nullptr, nullptr, nullptr, 0);
    if (size < static_cast<LONG>(sizeof(DEVMODEA)))
        return {};
    std::vector<BYTE> bytes(static_cast<std::size_t>(size));
    if (DocumentPropertiesA(nullptr, printer, nullptr, reinterpret_cast<DEVMODEA*>(bytes.data()), nullptr,
                            DM_OUT_BUFFER) != 1)
        return {};
    return bytes;
}

std::shared_ptr<DeviceContext> PrinterDC(HDC hdc) {
    auto dc = DCOf(hdc);
    if (dc && !dc->printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc;
}

// The cairo write callback: closure is the PrinterDevice given by StartDocA, which must stay at
// its address as long as the surface can write. Output may come in several pieces, so each is
// appended.
cairo_status_t AppendPdf(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<PrinterDevice*>(closure)->pdf.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Between documents a printer DC draws nowhere.
void TargetNothing(DeviceContext& dc) {
    // An image surface is measured in pixels, so the pixel-to-point scale of the last document
    // must not remain.
    dc.scaleX = dc.scaleY = 1.0;
    dc.Retarget(SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)), RECT{0, 0, 1, 1});
}

} // namespace

PrinterDevice::~PrinterDevice() {
    DropJob();
}

// Does nothing to the spooler without a job, so it can be called repeatedly. SetJobA needs the
// open handle and therefore comes before the reset.
void PrinterDevice::DropJob() {
    if (spooler && job != 0)
        SetJobA(spooler->get(), job, 0, nullptr, JOB_CONTROL_DELETE);
    job = 0;
    spooler.reset();
    pageOpen = false;
    pdf.clear();
}

HDC CreateDCA(LPCSTR, LPCSTR device, LPCSTR, const DEVMODEA* devMode) {
    // This handle serves to check the name and fetch the device mode; StartDocA opens another for
    // the job.
    PrinterHandle printer(device);
    if (printer.get() == nullptr) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    auto state = std::make_shared<PrinterDevice>();
    state->printer = device;
    state->devMode = DevModeFor(printer.get(), devMode);
    if (state->devMode.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto& dm = *reinterpret_cast<const DEVMODEA*>(state->devMode.data());
    // Negative qualities are the symbolic DMRES_* levels, not dpi, so they take the default too.
    state->dpiX = (dm.dmFields & DM_PRINTQUALITY) && dm.dmPrintQuality > 0 ? dm.dmPrintQuality : kDefaultDpi;
    // A missing vertical resolution follows the horizontal one: quality 300 alone gives 300 by
    // 300.
    state->dpiY = (dm.dmFields & DM_YRESOLUTION) && dm.dmYResolution > 0 ? dm.dmYResolution : state->dpiX;
    PaperMillimetres paper = PaperOf((dm.dmFields & DM_PAPERSIZE) ? dm.dmPaperSize : DMPAPER_A4);
    // Swapped while still in millimetres, so each side is converted with its own axis's dpi.
    // Letter in landscape at 600 by 300 dpi becomes 6600 by 2550 pixels.
    if ((dm.dmFields & DM_ORIENTATION) && dm.dmOrientation == DMORIENT_LANDSCAPE)
        std::swap(paper.width, paper.height);
    state->width = Pixels(paper.width, state->dpiX);
    state->height = Pixels(paper.height, state->dpiY);

    auto dc = MakeDeviceContext(DeviceContext::Kind::Printer);
    dc->printer = std::move(state);
    TargetNothing(*dc);
    return ObjectTable::Instance().AddDC(std::move(dc));
}

int PrinterDeviceCaps(const DeviceContext& dc, int index) {
    const PrinterDevice& p = *dc.printer;
    switch (index) {
    case TECHNOLOGY:
        return DT_RASPRINTER;
    case HORZRES:
    case PHYSICALWIDTH:
        return p.width;
    case VERTRES:
    case PHYSICALHEIGHT:
        return p.height;
    case HORZSIZE:
        // 25.4 mm per inch in integers: 4961 pixels at 600 dpi give 4961 * 254 / 6000, rounded to
        // 210.
        return MulDiv(p.width, 254, p.dpiX * 10);
    case VERTSIZE:
        return MulDiv(p.height, 254, p.dpiY * 10);
    case LOGPIXELSX:
        return p.dpiX;
    case LOGPIXELSY:
        return p.dpiY;
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
        return 0;
    default:
        return 0;
    }
}

int StartDocA(HDC hdc, const DOCINFOA* info) {
    auto dc = PrinterDC(hdc);
    if (!dc || info == nullptr || dc->printer->job != 0 || dc->recorder)
        return SP_ERROR;
    if (RecordsPrinting())
        return StartRecordedDocument(*dc, info->lpszDocName);
    PrinterDevice& p = *dc->printer;
    // Opened with the DC's device mode, so the spooler takes its copies for the job.
    PRINTER_DEFAULTSA defaults{nullptr, p.devMode.data(), PRINTER_ACCESS_USE};
    // Kept local until the job has started, so a refusal up to there leaves the device unchanged.
    auto spooler = std::make_unique<PrinterHandle>(p.printer.c_str(), &defaults);
    if (spooler->get() == nullptr)
        return SP_ERROR;
    DOC_INFO_1A doc{const_cast<LPSTR>(info->lpszDocName), const_cast<LPSTR>(info->lpszOutput),
                    const_cast<LPSTR>(info->lpszDatatype)};
    const DWORD job = StartDocPrinterA(spooler->get(), 1, reinterpret_cast<LPBYTE>(&doc));
    if (job == 0)
        return SP_ERROR;
    p.spooler = std::move(spooler);
    p.job = job;
    // Cleared before the surface exists, since cairo may call AppendPdf from its creation on.
    p.pdf.clear();
    // PDF surfaces are sized in points: 4961 pixels at 600 dpi are 595.32 points.
    const double width = p.width * kPointsPerInch / p.dpiX;
    const double height = p.height * kPointsPerInch / p.dpiY;
    SurfacePtr pdf(cairo_pdf_surface_create_for_stream(AppendPdf, &p, width, height));
    if (cairo_surface_status(pdf.get()) != CAIRO_STATUS_SUCCESS) {
        // The job already exists in the spooler here, so it has to be deleted as well.
        p.DropJob();
        return SP_ERROR;
    }
    // Drawing stays in device pixels; at 600 dpi each becomes 0.12 point.
    dc->scaleX = kPointsPerInch / p.dpiX;
    dc->scaleY = kPointsPerInch / p.dpiY;
    dc->Retarget(std::move(pdf), RECT{0, 0, p.width, p.height});
    return static_cast<int>(job);
}

int StartPage(HDC hdc) {
    auto dc = PrinterDC(hdc);
    if (dc && dc->recorder)
        return StartDisplayListPage(hdc) ? 1 : SP_ERROR;
    if (!dc || dc->printer->job == 0 || dc->printer->pageOpen ||
        !StartPagePrinter(dc->printer->spooler->get()))
        return SP_ERROR;
    // Cairo needs no call here: a new PDF surface starts on a blank page, and cairo_show_page
    // moves on to the next.
    dc->printer->pageOpen = true;
    return 1;
}

int EndPage(HDC hdc) {
    auto dc = PrinterDC(hdc);
    if (dc && dc->recorder)
        return EndDisplayListPage(hdc) ? 1 : SP_ERROR;
    if (!dc || !dc->printer->pageOpen)
        return SP_ERROR;
    cairo_show_page(dc->cairo.get());
    // Cleared before the spooler answers, so a failing EndPagePrinter still leaves the page closed
    // and EndDoc does not end it twice.
    dc->printer->pageOpen = false;
    // The spooler counts the page for the job's page count.
    return EndPagePrinter(dc->printer->spooler->get()) ? 1 : SP_ERROR;
}

int EndDoc(HDC hdc) {
    auto dc = PrinterDC(hdc);
    if (dc && dc->recorder)
        return EndRecordedDocument(*dc, hdc);
    if (!dc || dc->printer->job == 0)
        return SP_ERROR;
    PrinterDevice& p = *dc->printer;
    if (p.pageOpen)
        EndPage(hdc);
    // Finishing makes cairo write the rest of the PDF through AppendPdf, so it must precede
    // WritePrinter. The status is read before TargetNothing replaces the surface.
    cairo_surface_finish(dc->surface.get());
    const bool drawn = cairo_surface_status(dc->surface.get()) == CAIRO_STATUS_SUCCESS;
    TargetNothing(*dc);
    DWORD written = 0;
    if (!drawn || !WritePrinter(p.spooler->get(), p.pdf.data(), static_cast<DWORD>(p.pdf.size()), &written) ||
        !EndDocPrinter(p.spooler->get())) {
        p.DropJob();
        return SP_ERROR;
    }
    // Reset by hand, because DropJob would delete the job that has just been queued.
    p.job = 0;
    p.spooler.reset();
    p.pdf.clear();
    return 1;
}

int AbortDoc(HDC hdc) {
    auto dc = PrinterDC(hdc);
    if (dc && dc->recorder) {
        dc->recorder.reset();
        return 1;
    }
    if (!dc || dc->printer->job == 0)
        return SP_ERROR;
    // Destroying an unfinished PDF surface makes cairo write its remainder, so the target is
    // replaced before DropJob clears the bytes.
    TargetNothing(*dc);
    dc->printer->DropJob();
    return 1;
}

} // namespace host
