// Matching a LOGFONTA to an installed font through fontconfig, Japanese faces to the IPA fonts.
#include "host/gdi/FontMatcher.h"

#include "host/base/CodePage.h"
#include "host/base/NoCase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include <pango/pangocairo.h>

namespace host {
namespace {

constexpr const char* SansFamily = "DejaVu Sans";
constexpr const char* MonoFamily = "DejaVu Sans Mono";
constexpr const char* SerifFamily = "DejaVu Serif";
constexpr const char* GothicFamily = "IPAGothic";
constexpr const char* PropGothicFamily = "IPAPGothic";
constexpr const char* MinchoFamily = "IPAMincho";

// The face name as UTF-8: its bytes are in the system code page, or in 932 for a Japanese charset.
std::string FaceUtf8(const LOGFONTA& log) {
    std::string_view bytes(log.lfFaceName, strnlen(log.lfFaceName, LF_FACESIZE));
    UINT cp = (log.lfCharSet == SHIFTJIS_CHARSET) ? 932 : GetACP();
    int chars = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string wide(static_cast<std::size_t>(chars), u'\0');
    MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), chars);
    int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), chars, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), chars, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool IsOneOf(const std::string& face, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (EqualNoCase(face, name))
            return true;
    return false;
}

// The family of a Japanese face: mincho faces to IPA Mincho, proportional gothic to IPA P Gothic.
const char* JapaneseFamily(const std::string& face) {
    if (Contains(face, "明朝") || Contains(face, "Mincho"))
        return MinchoFamily;
    if (Contains(face, "Ｐ") || Contains(face, "PGothic") || Contains(face, "UI Gothic"))
        return PropGothicFamily;
    return GothicFamily;
}

bool IsJapaneseFace(const std::string& face) {
    // Any character from the CJK blocks (3 UTF-8 bytes starting 0xE3..0xE9) or a fullwidth form (0xEF).
    for (unsigned char c : face)
        if (c >= 0xE3 && c <= 0xEF)
            return true;
    return IsOneOf(face, {"MS Gothic", "MS PGothic", "MS UI Gothic", "MS Mincho", "MS PMincho"});
}

const char* WesternFamily(const std::string& face, BYTE pitchAndFamily) {
    if (IsOneOf(face, {"Courier", "Courier New", "Fixedsys", "Terminal", "Lucida Console", "FixedSys"}))
        return MonoFamily;
    if (IsOneOf(face, {"Times New Roman", "Times", "MS Serif", "Tms Rmn", "Roman"}))
        return SerifFamily;
    if (face.empty() && (pitchAndFamily & 0x3) == FIXED_PITCH)
        return MonoFamily;
    if (face.empty() && (pitchAndFamily & 0xF0) == FF_ROMAN)
        return SerifFamily;
    return SansFamily;
}

} // namespace

int EmPixels(const LOGFONTA& log) {
    if (log.lfHeight == 0)
        return 12;
    // A negative height is the em square itself; a cell height holds the ascent and descent, and the
    // faces here have a cell of about 1.16 em.
    const double em = log.lfHeight < 0 ? -static_cast<double>(log.lfHeight) : log.lfHeight / 1.164;
    return static_cast<int>(std::clamp<double>(std::round(em), 1, kMaxEmPixels));
}

void MatchFont(FontObject& font) {
    const LOGFONTA& log = font.log;
    std::string face = FaceUtf8(log);
    font.japanese = log.lfCharSet == SHIFTJIS_CHARSET || IsJapaneseFace(face);
    const char* family = font.japanese ? JapaneseFamily(face) : WesternFamily(face, log.lfPitchAndFamily);
    FontDescriptionPtr description(pango_font_description_new());
    // Japanese text in a Western face still shows: fontconfig falls back to the gothic face for it.
    std::string families = std::string(family) + "," + GothicFamily;
    pango_font_description_set_family(description.get(), families.c_str());
    pango_font_description_set_absolute_size(description.get(), EmPixels(log) * PANGO_SCALE);
    int weight = log.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<int>(log.lfWeight, 100, 1000);
    // The old "System" font is a bold face.
    if (EqualNoCase(face, "System") && log.lfWeight == FW_DONTCARE)
        weight = FW_BOLD;
    pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(weight));
    pango_font_description_set_style(description.get(),
                                     log.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    font.description = std::move(description);
}

void FontDescriptionRelease::operator()(PangoFontDescription* d) const {
    pango_font_description_free(d);
}

} // namespace host

// fontconfig, pango and glib keep their caches (fonts, patterns, types) for the life of the process and
// do not free them at exit; the leak checker of sanitizer builds is told so. The checker asks for this
// function by name; without a sanitizer nothing calls it. It lives here, with the
// first use of fontconfig, so that every program that draws text links it.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpangocairo-1.0.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libcairo.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libfreetype.so\n"
           "leak:libX11.so\n";
}
