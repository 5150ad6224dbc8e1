// TextOutA, ExtTextOutA, text extents and metrics of code page strings through pango.
#include "host/gdi/Text.h"

#include "host/base/CodePage.h"
#include "host/base/LastError.h"
#include "host/gdi/DeviceContext.h"
#include "host/gdi/DisplayListRecorder.h"
#include "host/gdi/FontMatcher.h"
#include "host/gdi/ObjectTable.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include <pango/pangocairo.h>

namespace host {
namespace {

// Gives back one reference, so a pointer held this way must own the reference it was created with.
struct ObjectRelease {
    void operator()(gpointer p) const { g_object_unref(p); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, ObjectRelease>;

// Whether text is drawn with smoothed (grey) glyph edges; SPI_SETFONTSMOOTHING turns it off.
std::atomic<bool> fontSmoothing{true};

// Pango objects are used by one thread each: per thread a context for smoothed text and one for plain.
PangoContext* ThreadContext(bool smoothed) {
    // Both contexts differ in antialiasing alone. Full hinting with hinted metrics rounds glyph
    // advances to whole pixels, so measured widths agree with what is drawn.
    const auto make = [](cairo_antialias_t antialias) {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* c = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, antialias);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(c, options);
        // Pango keeps its own copy of the options, so they can be destroyed at once.
        cairo_font_options_destroy(options);
        // Sizes in points are turned into pixels at 96 per inch, the same figure GetTextMetricsA
        // reports as the digitized aspect.
        pango_cairo_context_set_resolution(c, 96);
        return std::unique_ptr<PangoContext, ObjectRelease>(c);
    };
    // The first call in a thread builds both contexts, whichever is asked for; they are released
    // when the thread ends. The returned pointer is borrowed and must not go to another thread.
    thread_local std::unique_ptr<PangoContext, ObjectRelease> smooth = make(CAIRO_ANTIALIAS_GRAY);
    thread_local std::unique_ptr<PangoContext, ObjectRelease> plain = make(CAIRO_ANTIALIAS_NONE);
    return smoothed ? smooth.get() : plain.get();
}

// A recording DC's text becomes one-bit glyph images, which a printer draws without smoothing.
bool Smoothed(const DeviceContext& dc) {
    // The setting is read for each layout, so a change takes effect with the next text drawn or
    // measured.
    return !dc.recorder && fontSmoothing.load();
}

// A negative count means up to the NUL; null text becomes an empty view whatever the count. The
// view borrows the caller's memory and must not outlive it.
std::string_view Bytes(LPCSTR text, int count) {
    if (text == nullptr)
        return {};
    if (count < 0)
        return std::string_view(text);
    return std::string_view(text, static_cast<std::size_t>(count));
}

// The reference points into the font object selected in the DC, so it holds only while that object
// stays alive.
const FontObject& FontOf(const DeviceContext& dc) {
    return dc.font->as<FontObject>();
}

// Drawing and measuring both build their layout here, so they agree on font and context. Pango
// copies the text and the font description, and the caller's string may go afterwards.
LayoutPtr MakeLayout(const DeviceContext& dc, const std::string& utf8) {
    LayoutPtr layout(pango_layout_new(ThreadContext(Smoothed(dc))));
    pango_layout_set_font_description(layout.get(), FontOf(dc).description.get());
    pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
    const LOGFONTA& log = FontOf(dc).log;
    // A new pango attribute covers the whole text unless its indices are set, which suits a font
    // that is underlined or struck out as a whole.
    if (log.lfUnderline || log.lfStrikeOut) {
        PangoAttrList* list = pango_attr_list_new();
        if (log.lfUnderline)
            pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (log.lfStrikeOut)
            pango_attr_list_insert(list, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout.get(), list);
        // The layout holds its own reference to the list; this drops ours.
        pango_attr_list_unref(list);
    }
    return layout;
}

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int averageWidth = 0;
    int maxWidth = 0;
};

// The smoothed context is used whatever the DC or the setting, so line heights don't change when
// smoothing is turned off or the text goes to a recorder.
FontMetrics MetricsOf(const FontObject& font) {
    PangoFontMetrics* m = pango_context_get_metrics(ThreadContext(true), font.description.get(), nullptr);
    FontMetrics result;
    // Ascent and descent are rounded up so that the cell doesn't cut into the glyphs: 12.3 pixels
    // count as 13. The widths below are rounded to the nearest pixel.
    result.ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
    result.descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
    result.averageWidth = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m));
    // An estimate, as pango's metrics hold no widest character: digits 7 pixels wide give 14.
    result.maxWidth = PANGO_PIXELS(pango_font_metrics_get_approximate_digit_width(m)) * 2;
    pango_font_metrics_unref(m);
    return result;
}

// The logical size, made of advances and line heights, not the extent of the inked pixels; spaces
// count towards it.
SIZE LayoutSize(PangoLayout* layout) {
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    return SIZE{width, height};
}

// Text without its '&' prefixes, and the byte (in UTF-8) of the underlined character or -1.
struct PrefixText {
    std::string bytes;
    int underline = -1; // byte offset in `bytes` (system code page)
};

// For "A&&B &File" the result is "A&B File" with underline 4, the offset of the F. When several
// characters are marked, the last one wins, since each mark overwrites the offset.
PrefixText StripPrefixes(std::string_view text) {
    PrefixText result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A lone '&' at the very end has nothing to mark and is kept as a character.
        if (c == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&')
                result.underline = static_cast<int>(result.bytes.size());
            c = text[i];
        }
        result.bytes.push_back(c);
        // A double-byte character is copied whole: its second byte may look like '&'.
        if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < text.size())
            result.bytes.push_back(text[++i]);
    }
    return result;
}

// (x, y) is the upper left corner of the layout, not the baseline. The pixel value is taken apart
// as 0xRRGGBB into the 0 to 1 range cairo wants.
void DrawLayout(DeviceContext& dc, PangoLayout* layout, int x, int y) {
    cairo_t* cr = dc.cairo.get();
    auto p = dc.Pixel(dc.textColor);
    cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    // Text leaves no path behind: the next shape would start with a line from here.
    cairo_new_path(cr);
}

// A rectangle of any two corners as a cairo path (its sizes in double).
void RectanglePath(cairo_t* cr, const RECT& r) {
    // The subtraction is done in double because it can leave the range of int: from -2000000000 to
    // 2000000000 is 4000000000 wide.
    cairo_rectangle(cr, r.left, r.top, static_cast<double>(r.right) - r.left,
                    static_cast<double>(r.bottom) - r.top);
}

// A text position moved by `by`, held to what an int takes (text may start anywhere).
int Moved(int at, std::int64_t by) {
    // The sum is formed in 64 bits before it is clamped: 2147483640 moved by 100 gives 2147483647
    // instead of wrapping to a negative position.
    return static_cast<int>(
        std::clamp<std::int64_t>(at + by, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// This leaves the background colour as the cairo source, so the text colour has to be set after
// it, as DrawLayout does.
void FillBackground(DeviceContext& dc, const RECT& r) {
    cairo_t* cr = dc.cairo.get();
    SetSourceColor(dc, dc.bkColor);
    RectanglePath(cr, r);
    cairo_fill(cr);
}

} // namespace

namespace {

// ExtTextOutA and ExtTextOutW once the text is UTF-8.
BOOL ExtTextOutUtf8(HDC hdc, int x, int y, UINT options, LPCRECT rect, const std::string& text) {
    auto dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    // On a recording DC the call hands itself to the recorder as a callback. drawingText must be
    // set while the callback runs, or the inner call would end up here again without end. The
    // callback captures by reference, so it can't be kept beyond this call. It repeats the
    // alignment itself, so x and y must still be the caller's values here.
    if (dc->recorder && !dc->recorder->drawingText)
        return dc->recorder->Text(*dc, y, rect,
                                  [&] { return ExtTextOutUtf8(hdc, x, y, options, rect, text); });
    auto layout = MakeLayout(*dc, text);
    SIZE size = LayoutSize(layout.get());
    FontMetrics metrics = MetricsOf(FontOf(*dc));
    // The font's cell height replaces the layout's, so the background has the same height whatever
    // characters the text holds, even when pango takes glyphs from another font.
    size.cy = metrics.ascent + metrics.descent;
    // With TA_UPDATECP the DC's current position replaces the x and y passed in.
    if (dc->textAlign & TA_UPDATECP) {
        x = dc->current.x;
        y = dc->current.y;
    }
    // TA_CENTER contains the bit of TA_RIGHT, so the field is masked and compared whole; a test of
    // the TA_RIGHT bit alone would also match centred text. Text 101 pixels wide centred at 200
    // starts at 150.
    UINT horizontal = dc->textAlign & TA_CENTER;
    if (horizontal == TA_RIGHT)
        x = Moved(x, -std::int64_t{size.cx});
    else if (horizontal == TA_CENTER)
        x = Moved(x, -std::int64_t{size.cx / 2});
    // The vertical flags overlap in the same way: TA_BASELINE contains the bit of TA_BOTTOM. y
    // becomes the top of the text in either case, as DrawLayout expects.
    UINT vertical = dc->textAlign & TA_BASELINE;
    int baseline = PANGO_PIXELS(pango_layout_get_baseline(layout.get()));
    if (vertical == TA_BASELINE)
        y = Moved(y, -std::int64_t{baseline});
    else if (vertical == TA_BOTTOM)
        y = Moved(y, -std::int64_t{size.cy});
    cairo_t* cr = dc->cairo.get();
    // Save and restore keep the clip below from staying on the DC after this call.
    cairo_save(cr);
    // The clip comes before the fill so that it cuts the background as well as the glyphs.
    if ((options & ETO_CLIPPED) && rect) {
        RectanglePath(cr, *rect);
        cairo_clip(cr);
    }
    // ETO_OPAQUE fills the given rectangle whatever the background mode, and then the text's own
    // cell is not filled: text reaching outside the rectangle has no background there.
    if ((options & ETO_OPAQUE) && rect)
        FillBackground(*dc, *rect);
    else if (dc->bkMode == OPAQUE)
        FillBackground(*dc, RECT{x, y, Moved(x, size.cx), Moved(y, size.cy)});
    DrawLayout(*dc, layout.get(), x, y);
    cairo_restore(cr);
    if ((dc->textAlign & TA_UPDATECP) && horizontal == TA_LEFT)
        dc->current.x = Moved(dc->current.x, size.cx);
    return TRUE;
}

} // namespace

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, const INT*) {
    return ExtTextOutUtf8(hdc, x, y, options, rect, AcpToUtf8(Bytes(text, static_cast<int>(count))));
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCWSTR text, UINT count, const INT*) {
    // Null text is accepted with a count of 0: ETO_OPAQUE with a rectangle and no text is a way to
    // fill that rectangle.
    if (text == nullptr && count > 0)
        return FALSE;
    const int length = static_cast<int>(count);
    // The first call only measures. A length of 0 is kept from WideCharToMultiByte, which treats
    // it as an error. As the length is explicit, no NUL is counted and the string gets exactly the
    // converted bytes.
    const int bytes =
        length == 0 ? 0 : WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), bytes, nullptr, nullptr);
    return ExtTextOutUtf8(hdc, x, y, options, rect, utf8);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
    // A negative count is refused here, because Bytes would read it as text up to the NUL.
    if (count < 0)
        return FALSE;
    return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size) {
    auto dc = DCOf(hdc);
    // Null text with a count of 0 is valid and still answers the cell height.
    if (!dc || size == nullptr || count < 0 || (text == nullptr && count > 0))
        return FALSE;
    auto layout = MakeLayout(*dc, AcpToUtf8(Bytes(text, count)));
    // The height comes from the same metrics ExtTextOutUtf8 uses, so a measured box matches the
    // background it fills.
    FontMetrics metrics = MetricsOf(FontOf(*dc));
    *size = SIZE{LayoutSize(layout.get()).cx, metrics.ascent + metrics.descent};
    return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int count, SIZE* size) {
    return GetTextExtentPoint32A(hdc, text, count, size);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
    auto dc = DCOf(hdc);
    if (!dc || tm == nullptr)
        return FALSE;
    const FontObject& font = FontOf(*dc);
    FontMetrics m = MetricsOf(font);
    *tm = TEXTMETRICA{};
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmHeight = m.ascent + m.descent;
    // The part of the cell above the em: a cell of 15 pixels with an em of 12 leaves 3. It is held
    // at 0 for fonts whose cell is smaller than the em.
    tm->tmInternalLeading = std::max(0, tm->tmHeight - EmPixels(font.log));
    tm->tmAveCharWidth = m.averageWidth;
    // The larger of two estimates: digits of 7 give 14 and an average of 6 gives 12, so 14 is
    // reported.
    tm->tmMaxCharWidth = std::max(m.maxWidth, m.averageWidth * 2);
    // A weight of 0 means "don't care" in a LOGFONT and is reported as normal.
    tm->tmWeight = font.log.lfWeight == 0 ? FW_NORMAL : font.log.lfWeight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmItalic = font.log.lfItalic;
    tm->tmUnderlined = font.log.lfUnderline;
    tm->tmStruckOut = font.log.lfStrikeOut;
    // TMPF_FIXED_PITCH set means variable pitch, TMPF_VECTOR | TMPF_TRUETYPE for outline faces.
    tm->tmPitchAndFamily = static_cast<BYTE>(((font.log.lfPitchAndFamily & 3) == FIXED_PITCH ? 0 : 1) | 2 |
                                             4 | (font.log.lfPitchAndFamily & 0xF0));
    // The character set follows the matched font, not the one asked for, so DEFAULT_CHARSET is not
    // handed back.
    tm->tmCharSet = font.japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
    return TRUE;
}

// The two answers count differently: without a buffer the NUL is included, with one it is not. For
// "Courier" a null face gives 8, while a buffer of 5 receives "Cour" and gives 4.
int GetTextFaceA(HDC hdc, int count, LPSTR face) {
    auto dc = DCOf(hdc);
    if (!dc)
        return 0;
    const char* name = FontOf(*dc).log.lfFaceName;
    // The search is bounded by the field, so a name without a terminator isn't read past its end.
    int length = static_cast<int>(strnlen(name, LF_FACESIZE));
    if (face == nullptr)
        return length + 1;
    if (count <= 0)
        return 0;
    int copied = std::min(length, count - 1);
    std::memcpy(face, name, static_cast<std::size_t>(copied));
    face[copied] = '\0';
    return copied;
}

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    auto dc = DCOf(hdc);
    if (!dc || rect == nullptr || text == nullptr)
        return 0;
    // The same two passes as in ExtTextOutUtf8. It stands before any formatting, as the callback
    // runs the whole function again, including what DT_CALCRECT writes to the rectangle.
    if (dc->recorder && !dc->recorder->drawingText)
        return dc->recorder->DrawText(*dc, *rect, [&] { return DrawTextA(hdc, text, count, rect, format); });
    std::string bytes(Bytes(text, count));
    if (format & DT_EXPANDTABS) {
        std::string expanded;
        // Each tab becomes eight spaces wherever it stands, so "a\tb" is ten characters long.
        for (char c : bytes)
            expanded += c == '\t' ? std::string(8, ' ') : std::string(1, c);
        bytes = std::move(expanded);
    }
    // Prefixes are taken out after the tabs are expanded; the other way round, the longer text
    // would leave the underline offset pointing at the wrong byte.
    PrefixText prefix;
    if (format & DT_NOPREFIX)
        prefix.bytes = bytes;
    else
        prefix = StripPrefixes(bytes);
    // One byte replaces one byte, so the underline offset stays right. A CR LF pair becomes two
    // spaces.
    if (format & DT_SINGLELINE)
        for (char& c : prefix.bytes)
            if (c == '\r' || c == '\n')
                c = ' ';
    std::string utf8 = AcpToUtf8(prefix.bytes);
    auto layout = MakeLayout(*dc, utf8);
    if (prefix.underline >= 0) {
        // The offset counts code page bytes but pango wants UTF-8 bytes, so the text before the
        // mark is converted to learn its length. After one Shift-JIS kana, offset 2 becomes 3.
        int start = static_cast<int>(
            AcpToUtf8(std::string_view(prefix.bytes).substr(0, static_cast<std::size_t>(prefix.underline)))
                .size());
        // The end is the start of the next character, so a character of several bytes is
        // underlined whole.
        const char* next = g_utf8_next_char(utf8.c_str() + start);
        PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        underline->start_index = static_cast<guint>(start);
        underline->end_index = static_cast<guint>(next - utf8.c_str());
        // The list belongs to the layout and may be null. It is copied and extended, so an
        // underline or strikeout of the font is kept; the new list takes over the attribute.
        PangoAttrList* list = pango_layout_get_attributes(layout.get());
        list = list ? pango_attr_list_copy(list) : pango_attr_list_new();
        pango_attr_list_insert(list, underline);
        pango_layout_set_attributes(layout.get(), list);
        pango_attr_list_unref(list);
    }
    int width = rect->right - rect->left;
    // Breaking wins over the ellipsis, and DT_SINGLELINE turns it off. A word wider than the
    // rectangle is broken inside. Without a positive width neither applies and the text keeps its
    // natural width.
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && width > 0) {
        pango_layout_set_width(layout.get(), width * PANGO_SCALE);
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    } else if ((format & DT_END_ELLIPSIS) && width > 0) {
        pango_layout_set_width(layout.get(), width * PANGO_SCALE);
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    }
    FontMetrics metrics = MetricsOf(FontOf(*dc));
    int lineHeight = metrics.ascent + metrics.descent;
    // The lines are counted after the width is set, since that decides where the text wraps.
    int lines = pango_layout_get_line_count(layout.get());
    SIZE size = LayoutSize(layout.get());
    // Lines are spaced by the font's cell height, both here and in the drawing loop: three lines
    // of 15 make 45.
    int height = std::max(lines, 1) * lineHeight;
    if (utf8.empty())
        size.cx = 0;
    // The left and top stay as they are. This returns before the clip and the drawing, so
    // measuring touches no pixels.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + size.cx;
        rect->bottom = rect->top + height;
        return height;
    }
    cairo_t* cr = dc->cairo.get();
    cairo_save(cr);
    if (!(format & DT_NOCLIP)) {
        cairo_rectangle(cr, rect->left, rect->top, width, rect->bottom - rect->top);
        cairo_clip(cr);
    }
    int y = rect->top;
    // Vertical placement applies to a single line only. In a rectangle from 10 to 50, text 15 high
    // starts at 10 + (40 - 15) / 2 = 22. Text taller than the rectangle gets a negative offset and
    // sticks out on both sides.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - height) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - height;
    }
    // Each line placed by the alignment within the rectangle.
    for (int i = 0; i < lines; ++i) {
        // The line is owned by the layout and must not be freed.
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), i);
        PangoRectangle logical;
        pango_layout_line_get_pixel_extents(line, nullptr, &logical);
        int x = rect->left;
        // DT_CENTER is tested first and wins if both flags are given. A line wider than the
        // rectangle starts to the left of it.
        if (format & DT_CENTER)
            x = rect->left + (width - logical.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - logical.width;
        int top = y + i * lineHeight;
        // Only the width of this line's text is filled, not the whole rectangle.
        if (dc->bkMode == OPAQUE)
            FillBackground(*dc, RECT{x, top, x + logical.width, top + lineHeight});
        // Set again for each line, because FillBackground changes the source colour.
        auto p = dc->Pixel(dc->textColor);
        cairo_set_source_rgb(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0);
        // Pango draws a single line from its baseline, hence the ascent; taking off logical.x
        // makes the line's logical edge fall on x.
        cairo_move_to(cr, x - logical.x, top + metrics.ascent);
        pango_cairo_show_layout_line(cr, line);
        cairo_new_path(cr);
    }
    cairo_restore(cr);
    return height;
}

BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID value, UINT /*winIni*/) {
    switch (action) {
    case SPI_GETFONTSMOOTHING:
        // A null pointer leaves the switch and ends in the error answer below.
        if (value == nullptr)
            break;
        *static_cast<BOOL*>(value) = fontSmoothing.load() ? TRUE : FALSE;
        return TRUE;
    case SPI_SETFONTSMOOTHING:
        // Any value but 0 turns smoothing on.
        fontSmoothing.store(param != 0);
        return TRUE;
    default:
        break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // namespace host
