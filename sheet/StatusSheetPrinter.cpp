// Printing one status sheet: the device mode, the page template and the items written over it.
#include "sheet/StatusSheetPrinter.h"

#include "host/base/module/Resource.h"
#include "host/gdi/EnhMetaFile.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Printing.h"
#include "host/gdi/Text.h"
#include "host/spooler/DevMode.h"
#include "host/spooler/PrinterHandle.h"
#include "host/window/MessageBox.h"
#include "sheet/SheetDrawing.h"
#include "sheet/SheetFormatter.h"
#include "sheet/SheetItemTable.h"
#include "sheet/SheetTexts.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using host::BYTE;
using host::DEVMODEA;

// PrintStatusSheet opens the printer, builds a device mode and a device context for it, plays a
// metafile as the page's background and has WriteItems put the texts over it. The printer, mode,
// context and template are all obtained before StartDocA, so a failure in one of them leaves no
// print job behind. The background has to be played before the items, since later drawing covers
// earlier. Handles sit in owners, which release them on every return path.
constexpr int kItemFontHeight = 76;
constexpr int kNoticeFontHeight = 68;
// These bits tell the driver which members of the device mode count. SheetDevMode sets only
// orientation and copies itself; the two resolution members go in with the values the driver
// reported.
constexpr host::DWORD kSheetFields =
    host::DM_ORIENTATION | host::DM_COPIES | host::DM_PRINTQUALITY | host::DM_YRESOLUTION; // 0x2501
constexpr long kHundredthsOfMillimetrePerInch = 2540;

// Owners of what one sheet acquires, released in reverse order.
struct DCRelease {
    void operator()(host::HDC dc) const { host::DeleteDC(dc); }
};
struct MetaFileRelease {
    void operator()(host::HENHMETAFILE emf) const { host::DeleteEnhMetaFile(emf); }
};
struct FontRelease {
    void operator()(host::HFONT font) const { host::DeleteObject(font); }
};
using ScopedDC = std::unique_ptr<host::HDC__, DCRelease>;
using ScopedMetaFile = std::unique_ptr<host::HENHMETAFILE__, MetaFileRelease>;
using ScopedFont = std::unique_ptr<host::HFONT__, FontRelease>;

// A positive height asks for the height of the character cell, not of the glyph alone. The caller
// owns the font and must take it out of any device context before it is released.
ScopedFont SheetFont(int height) {
    return ScopedFont(host::CreateFontA(height, 0, 0, 0, 0, 0, 0, 0, host::SHIFTJIS_CHARSET, 0, 0, 0, 0,
                                        sheettext::kFontFace));
}

// The first call only asks for the size; the second fills the buffer. The strings lie in that same
// buffer behind the structure, so the structure's pointers hold only as long as the returned
// vector's storage does.
std::vector<BYTE> PrinterInfo(host::HANDLE printer) {
    host::DWORD needed = 0;
    host::GetPrinterA(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(host::PRINTER_INFO_2A))
        return {};
    std::vector<BYTE> info(needed);
    if (!host::GetPrinterA(printer, 2, info.data(), needed, &needed))
        return {};
    return info;
}

// The printer's device mode with the driver's private settings of the file laid over its private part,
// portrait, one copy, merged by the driver.
std::vector<BYTE> SheetDevMode(host::HANDLE printer, const SheetSettings& settings) {
    // The size asked for here covers the driver's private data behind the public structure as
    // well, which is why sizeof(DEVMODEA) is only the lower limit.
    const host::LONG size = host::DocumentPropertiesA(nullptr, printer, nullptr, nullptr, nullptr, 0);
    if (size < static_cast<host::LONG>(sizeof(DEVMODEA)))
        return {};
    std::vector<BYTE> first(static_cast<std::size_t>(size));
    std::vector<BYTE> second(static_cast<std::size_t>(size));
    auto* current = reinterpret_cast<DEVMODEA*>(first.data());
    if (host::DocumentPropertiesA(nullptr, printer, nullptr, current, nullptr, host::DM_OUT_BUFFER) < 0)
        return {};
    if (!settings.driverPrivate.empty() && current->dmSize <= first.size()) {
        // The private part starts at dmSize, so the public members stay untouched. With 1220 bytes
        // in all and a dmSize of 156 there is room for 1064: longer settings are cut there,
        // shorter ones leave the rest as the driver reported it.
        const std::size_t room = first.size() - current->dmSize;
        std::memcpy(first.data() + current->dmSize, settings.driverPrivate.data(),
                    std::min(room, settings.driverPrivate.size()));
    }
    current->dmOrientation = host::DMORIENT_PORTRAIT;
    current->dmCopies = 1;
    // The fields are marked, not added: adding bits already set would carry into others.
    current->dmFields |= kSheetFields;
    // The edited mode goes in and the driver writes its merged result to the second buffer. Later
    // values such as the resolution are read from that result, so they agree with the context
    // created from it.
    if (host::DocumentPropertiesA(nullptr, printer, nullptr, reinterpret_cast<DEVMODEA*>(second.data()),
                                  current, host::DM_IN_BUFFER | host::DM_OUT_BUFFER) < 0)
        return {};
    return second;
}

host::HENHMETAFILE LoadTemplate(host::HINSTANCE program, host::WORD model) {
    const host::WORD name = model == kModelWithOwnTemplate ? kTemplateOfModel106 : kTemplateOfOtherModels;
    host::HRSRC resource = host::FindResourceA(program, host::MAKEINTRESOURCEA(name), "RC_EMF");
    if (resource == nullptr)
        return nullptr;
    host::HGLOBAL loaded = host::LoadResource(program, resource);
    const auto* bits = static_cast<const BYTE*>(host::LockResource(loaded));
    if (bits == nullptr)
        return nullptr;
    // SetEnhMetaFileBits builds a metafile of its own from the bits, so the handle belongs to the
    // caller and must be deleted, while the resource data needs no release.
    return host::SetEnhMetaFileBits(host::SizeofResource(program, resource), bits);
}

// Items are written in file order, and one whose identifier is not in the table is passed over.
// The table is a local copy because its x positions move during the run.
void WriteItems(host::HDC dc, const SheetSettings& settings, const SheetFormatContext& context,
                host::HFONT noticeFont) {
    std::vector<SheetItemEntry> table = NewItemTable(settings.model);
    // Kept across all items, so a second notices item continues below the first one's lines.
    int noticeLine = 0;
    for (const SheetItem& item : settings.items) {
        SheetItemEntry* entry = FindItemEntry(table, item.id);
        if (entry == nullptr)
            continue;
        // The gauge and the notices do their own drawing and leave entry->x where it is.
        if (entry->type == kSheetGauge) {
            if (auto gauge = ProgramString(context.program, GaugeStringId(item.value)))
                DrawGauge(dc, entry->x, entry->y, *gauge);
            continue;
        }
        if (entry->type == kSheetNotices) {
            DrawNotices(dc, context.program, static_cast<host::DWORD>(item.value), noticeFont,
                        ConsumableNotices(), noticeLine);
            continue;
        }
        // An item without text is skipped before x moves, so it leaves no gap in its row.
        const std::optional<std::string> text = FormatItem(*entry, item, context);
        if (!text)
            continue;
        const int length = static_cast<int>(text->size());
        host::TextOutA(dc, entry->x, entry->y, text->c_str(), length);
        host::SIZE size{};
        host::GetTextExtentPoint32A(dc, text->c_str(), length, &size);
        // A text 200 wide at x 190 sends the next item with this identifier to 190 + 200 + 60 =
        // 450.
        entry->x += size.cx + kItemSpacing;
    }
}

} // namespace

bool PrintStatusSheet(host::HINSTANCE program, const SheetSettings& settings) {
    host::PrinterHandle printer(settings.printerName.c_str());
    if (printer.get() == nullptr)
        return false;
    const std::vector<BYTE> infoBytes = PrinterInfo(printer.get());
    if (infoBytes.empty())
        return false;
    // This is a view into infoBytes, which must stay alive and unchanged while the driver, printer
    // and port names are in use, down to StartDocA.
    const auto& info = *reinterpret_cast<const host::PRINTER_INFO_2A*>(infoBytes.data());
    const std::vector<BYTE> devModeBytes = SheetDevMode(printer.get(), settings);
    if (devModeBytes.empty())
        return false;
    const auto& devMode = *reinterpret_cast<const DEVMODEA*>(devModeBytes.data());
    const ScopedDC dc(host::CreateDCA(info.pDriverName, info.pPrinterName, info.pPortName, &devMode));
    if (dc.get() == nullptr)
        return false;

    const ScopedMetaFile page(LoadTemplate(program, settings.model));
    host::ENHMETAHEADER header{};
    if (page.get() == nullptr || host::GetEnhMetaFileHeader(page.get(), sizeof header, &header) == 0)
        return false;
    // The frame is in hundredths of a millimetre: at 600 dpi a right edge of 21000 becomes 21000 *
    // 600 / 2540 = 4960 pixels. Multiplying first keeps the fraction that an early division would
    // lose. The one resolution serves both directions.
    const long dpi = devMode.dmPrintQuality;
    const host::RECT target{
        static_cast<host::LONG>(header.rclFrame.left * dpi / kHundredthsOfMillimetrePerInch),
        static_cast<host::LONG>(header.rclFrame.top * dpi / kHundredthsOfMillimetrePerInch),
        static_cast<host::LONG>(header.rclFrame.right * dpi / kHundredthsOfMillimetrePerInch),
        static_cast<host::LONG>(header.rclFrame.bottom * dpi / kHundredthsOfMillimetrePerInch)};

    const host::DOCINFOA doc{sizeof(host::DOCINFOA), sheettext::kDocumentName, info.pPortName, nullptr, 0};
    // StartDocA answers a job number above zero, or zero or less on failure. The message box holds
    // the program until the user closes it.
    if (host::StartDocA(dc.get(), &doc) <= 0) {
        host::MessageBoxA(nullptr, sheettext::kStartDocError, sheettext::kErrorCaption, host::MB_OK);
        return false;
    }
    host::StartPage(dc.get());
    host::PlayEnhMetaFile(dc.get(), page.get(), &target);
    {
        // The inner block ends the fonts' lives while the context still exists, and the previous
        // font is selected back before that because a selected font must not be deleted. The item
        // font also sets the cell size of the gauge.
        const ScopedFont itemFont = SheetFont(kItemFontHeight);
        const ScopedFont noticeFont = SheetFont(kNoticeFontHeight);
        host::HGDIOBJ previous = host::SelectObject(dc.get(), itemFont.get());
        WriteItems(dc.get(), settings, SheetFormatContext{program, settings.configPath, settings.model},
                   noticeFont.get());
        host::SelectObject(dc.get(), previous);
    }
    host::EndPage(dc.get());
    // EndDoc answers a value above zero on success, and that becomes the result for the whole
    // sheet.
    return host::EndDoc(dc.get()) > 0;
}
