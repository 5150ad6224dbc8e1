// Recording printer DCs: the drawing calls written as the driver's display-list records, page by page.
#include "host/gdi/DisplayListDC.h"

#include "host/gdi/DisplayListRecorder.h"
#include "host/gdi/ObjectTable.h"
#include "host/gdi/Printing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace host {

namespace {

// Records with 32-bit coordinates: flag 0x80, with 0x08 to fill and 0x04 to stroke.
constexpr const char* kFill = "0x88";
constexpr const char* kStroke = "0x84";

std::shared_ptr<DisplayListRecorder> RecorderOf(HDC hdc) {
    auto dc = DCOf(hdc);
    return dc ? dc->recorder : nullptr;
}

// A colour as the driver takes it: a Windows colour value (red in the low byte).
std::string Colour(const DeviceContext& dc, COLORREF color) {
    const std::uint32_t rgb = dc.Pixel(color);
    const std::uint32_t value = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", value);
    return text;
}

bool HasPen(const DeviceContext& dc) {
    return dc.pen && dc.pen->as<PenObject>().style != PS_NULL;
}
bool HasBrush(const DeviceContext& dc) {
    return dc.brush && dc.brush->as<BrushObject>().style != BS_NULL;
}

// Host strokes with flat ends and mitred corners; the pen word says so (flat 0x200, miter 0x2000).
void WritePen(DisplayListRecorder& r, const DeviceContext& dc) {
    const PenObject& pen = dc.pen->as<PenObject>();
    const int style = (pen.style & 0x0F) | 0x200 | 0x2000;
    const std::string command = "pen " + std::to_string(style) + " 10 " +
                                std::to_string(std::max(pen.width, 1)) + " " + Colour(dc, pen.color) +
                                " 0xFFFFFF";
    r.pen = command;
}

void WriteBrush(DisplayListRecorder& r, const DeviceContext& dc) {
    const BrushObject& brush = dc.brush->as<BrushObject>();
    const std::string command = "brush " + std::to_string(brush.style == BS_NULL ? 1 : 0) + " 0 " +
                                Colour(dc, brush.color) + " 0xFFFFFF";
    r.brush = command;
}

std::string Points(const DeviceContext& dc, const POINT* points, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text +=
            " " + std::to_string(points[i].x + dc.origin.x) + " " + std::to_string(points[i].y + dc.origin.y);
    return text;
}

// The page rows a figure through these points touches, with its pen.
std::pair<int, int> Rows(const DeviceContext& dc, const POINT* points, int count) {
    int top = points[0].y, bottom = points[0].y;
    for (int i = 1; i < count; ++i)
        top = std::min(top, static_cast<int>(points[i].y)),
        bottom = std::max(bottom, static_cast<int>(points[i].y));
    const int reach = dc.pen ? std::max(dc.pen->as<PenObject>().width, 1) : 1;
    return {top + dc.origin.y - reach, bottom + dc.origin.y + reach};
}

std::string Box(int left, int top, int right, int bottom) {
    return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
           std::to_string(bottom);
}

} // namespace

BOOL DisplayListRecorder::Rectangle(DeviceContext& dc, int left, int top, int right, int bottom) {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    left += dc.origin.x, right += dc.origin.x, top += dc.origin.y, bottom += dc.origin.y;
    const bool pen = HasPen(dc);
    if (HasBrush(dc)) {
        // Without a pen the filled area is one pixel smaller at the right and bottom.
        const int r = pen ? right : right - 1, b = pen ? bottom : bottom - 1;
        if (r > left && b > top) {
            WriteBrush(*this, dc);
            Add(std::string("record 6 ") + kFill + " 2 " + Box(left, top, r, b), top, b);
        }
    }
    if (!pen)
        return TRUE;
    // The pen lies inside the rectangle. The driver centres odd widths on pixels and even ones between
    // them, so the stroked box lies w / 2 in at the top left and (w + 1) / 2 in at the bottom right.
    const int width = std::max(dc.pen->as<PenObject>().width, 1);
    const int in = width / 2, out = (width + 1) / 2;
    if (right - out > left + in && bottom - out > top + in) {
        WritePen(*this, dc);
        Add(std::string("record 6 ") + kStroke + " 2 " + Box(left + in, top + in, right - out, bottom - out),
            top, bottom);
    } else if (right > left && bottom > top) {
        Add("fillrect " + Box(left, top, right, bottom) + " " + Colour(dc, dc.pen->as<PenObject>().color),
            top, bottom);
    }
    return TRUE;
}

BOOL DisplayListRecorder::Ellipse(DeviceContext& dc, int left, int top, int right, int bottom) {
    left += dc.origin.x, right += dc.origin.x, top += dc.origin.y, bottom += dc.origin.y;
    if (right <= left || bottom <= top)
        return TRUE;
    if (HasBrush(dc)) {
        WriteBrush(*this, dc);
        Add(std::string("record 7 ") + kFill + " 0 " + Box(left, top, right, bottom), top, bottom);
    }
    if (HasPen(dc)) {
        // Host strokes the ellipse half a pen inside its box; the box of that line as for Rectangle.
        const int width = std::max(dc.pen->as<PenObject>().width, 1);
        const int in = width / 2, out = (width + 1) / 2;
        WritePen(*this, dc);
        Add(std::string("record 7 ") + kStroke + " 0 " + Box(left + in, top + in, right - out, bottom - out),
            top, bottom);
    }
    return TRUE;
}

BOOL DisplayListRecorder::Polygon(DeviceContext& dc, const POINT* points, int count) {
    const std::string list = " " + std::to_string(count) + Points(dc, points, count);
    const auto [top, bottom] = Rows(dc, points, count);
    if (HasBrush(dc)) {
        WriteBrush(*this, dc);
        Add(std::string("record ") + (dc.polyFillMode == WINDING ? "22 " : "20 ") + kFill + list, top,
            bottom);
    }
    if (HasPen(dc)) {
        WritePen(*this, dc);
        Add(std::string("record 20 ") + kStroke + list, top, bottom);
    }
    return TRUE;
}

BOOL DisplayListRecorder::Line(DeviceContext& dc, POINT from, POINT to) {
    if (!HasPen(dc))
        return TRUE;
    WritePen(*this, dc);
    const POINT points[2] = {from, to};
    const auto [top, bottom] = Rows(dc, points, 2);
    Add(std::string("record 18 ") + kStroke + " 2" + Points(dc, points, 2), top, bottom);
    return TRUE;
}

int DisplayListRecorder::FillRect(DeviceContext& dc, const RECT& rect, COLORREF color) {
    if (IsEmpty(rect))
        return 1;
    Add("fillrect " +
            Box(rect.left + dc.origin.x, rect.top + dc.origin.y, rect.right + dc.origin.x,
                rect.bottom + dc.origin.y) +
            " " + Colour(dc, color),
        rect.top + dc.origin.y, rect.bottom + dc.origin.y);
    return 1;
}

COLORREF DisplayListRecorder::Pixel(DeviceContext& dc, int x, int y, COLORREF color) {
    Add("record 256 0x80 0 " + std::to_string(x + dc.origin.x) + " " + std::to_string(y + dc.origin.y) + " " +
            Colour(dc, color),
        y + dc.origin.y, y + dc.origin.y);
    return color;
}

BOOL DisplayListRecorder::Text(DeviceContext& dc, int y, const std::function<BOOL()>& draw) {
    // A strip of the page's width around the text's line, twice the font's height above and below.
    int fontHeight = dc.font ? std::abs(dc.font->as<FontObject>().log.lfHeight) : 0;
    if (fontHeight == 0)
        fontHeight = 16;
    const int top = y + dc.origin.y - 2 * fontHeight - 8;
    const int stripHeight = 4 * fontHeight + 16;
    const std::uint32_t rgb = dc.Pixel(dc.textColor);
    const bool lightText = ((rgb >> 16) & 0xFF) >= 128;
    SurfacePtr strip(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, stripHeight));
    {
        cairo_t* cr = cairo_create(strip.get());
        const double paper = lightText ? 0.0 : 1.0;
        cairo_set_source_rgb(cr, paper, paper, paper);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    SurfacePtr saved = std::move(dc.surface);
    const RECT savedClip = dc.clip;
    const POINT savedOrigin = dc.origin;
    dc.origin.y -= top;
    dc.Retarget(std::move(strip), RECT{0, 0, width, stripHeight});
    drawingText = true;
    const BOOL drawn = draw();
    drawingText = false;
    strip = std::move(dc.surface);
    dc.origin = savedOrigin;
    dc.Retarget(std::move(saved), savedClip);

    // The pixels on the text's side of the threshold, as one glyph image.
    cairo_surface_flush(strip.get());
    const unsigned char* data = cairo_image_surface_get_data(strip.get());
    const int stride = cairo_image_surface_get_stride(strip.get());
    const auto ink = [&](int x, int row) {
        const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(data + row * stride)[x];
        return (((pixel >> 16) & 0xFF) >= 128) == lightText;
    };
    int x0 = width, y0 = stripHeight, x1 = -1, y1 = -1;
    for (int row = 0; row < stripHeight; ++row) {
        for (int x = 0; x < width; ++x) {
            if (ink(x, row)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, row), y1 = std::max(y1, row);
            }
        }
    }
    if (x1 < 0)
        return drawn;
    textColour = "textcolor " + Colour(dc, dc.textColor);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::string line = "glyph " + std::to_string(x0) + " " + std::to_string(top + y0) + " 0 " +
                       std::to_string(w) + " " + std::to_string(h);
    for (int row = y0; row <= y1; ++row) {
        for (int x = x0; x <= x1; x += 8) {
            int byte = 0;
            for (int bit = 0; bit < 8 && x + bit <= x1; ++bit)
                byte |= ink(x + bit, row) ? 0x80 >> bit : 0;
            line += " " + std::to_string(byte);
        }
    }
    Add(line, top + y0, top + y1);
    return drawn;
}

void DisplayListRecorder::WritePage() {
    int last = -1;
    for (const Entry& entry : entries)
        last = std::max(last, entry.bottom);
    for (int band = 0; band * 64 <= last; ++band) {
        const int top = band * 64, bottom = top + 63;
        std::string written[3];
        bool any = false;
        for (const Entry& entry : entries) {
            if (entry.bottom < top || entry.top > bottom)
                continue;
            if (!any)
                Write("band " + std::to_string(band));
            any = true;
            const std::string* wanted[3] = {&entry.pen, &entry.brush, &entry.textColour};
            for (int i = 0; i < 3; ++i) {
                if (!wanted[i]->empty() && *wanted[i] != written[i])
                    Write(written[i] = *wanted[i]);
            }
            Write(entry.command);
        }
    }
    entries.clear();
}

HDC CreateDisplayListDC(int width, int height, int dpi) {
    if (width < 1 || height < 1 || dpi < 1)
        return nullptr;
    auto dc = MakeDeviceContext(DeviceContext::Kind::Memory);
    // Nothing is drawn on the DC itself: a pixel of surface stands for the page the list describes.
    dc->Retarget(SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)), RECT{0, 0, width, height});
    dc->recorder = std::make_shared<DisplayListRecorder>();
    dc->recorder->width = width;
    dc->recorder->height = height;
    dc->recorder->dpi = dpi;
    return ObjectTable::Instance().AddDC(std::move(dc));
}

BOOL StartDisplayListPage(HDC hdc) {
    auto recorder = RecorderOf(hdc);
    if (!recorder || recorder->pageOpen)
        return FALSE;
    recorder->Write("page");
    recorder->pageOpen = true;
    recorder->pen.clear(), recorder->brush.clear(), recorder->textColour.clear();
    return TRUE;
}

BOOL EndDisplayListPage(HDC hdc) {
    auto recorder = RecorderOf(hdc);
    if (!recorder || !recorder->pageOpen)
        return FALSE;
    recorder->WritePage();
    recorder->Write("endpage");
    recorder->pageOpen = false;
    return TRUE;
}

bool RecordsPrinting() {
    const char* folder = std::getenv("ORB_PRINT_DISPLAY_LIST");
    return folder != nullptr && *folder != '\0';
}

int StartRecordedDocument(DeviceContext& dc, const char* documentName) {
    auto recorder = std::make_shared<DisplayListRecorder>();
    recorder->width = dc.printer->width;
    recorder->height = dc.printer->height;
    recorder->dpi = dc.printer->dpiX;
    // The document's name as a file name: letters, digits, '.', '-' and '_' kept, anything else '_'.
    std::string name = documentName == nullptr ? "" : documentName;
    for (char& ch : name) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '.' || ch == '-' || ch == '_';
        if (!plain)
            ch = '_';
    }
    if (name.empty() || name[0] == '.')
        name = "document" + name;
    recorder->file = std::string(std::getenv("ORB_PRINT_DISPLAY_LIST")) + "/" + name + ".dspl";
    recorder->Write("# " + std::to_string(recorder->width) + " x " + std::to_string(recorder->height) +
                    " pixels at " + std::to_string(recorder->dpi) + " dpi");
    dc.recorder = std::move(recorder);
    return 1;
}

int EndRecordedDocument(DeviceContext& dc, HDC hdc) {
    const std::string list = DisplayListText(hdc);
    const std::string file = dc.recorder->file;
    dc.recorder.reset();
    FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr)
        return SP_ERROR;
    const bool written = std::fwrite(list.data(), 1, list.size(), out) == list.size();
    return std::fclose(out) == 0 && written ? 1 : SP_ERROR;
}

std::string DisplayListText(HDC hdc) {
    auto recorder = RecorderOf(hdc);
    if (!recorder)
        return {};
    if (recorder->pageOpen)
        EndDisplayListPage(hdc);
    return recorder->text + "enddoc\n";
}

} // namespace host
