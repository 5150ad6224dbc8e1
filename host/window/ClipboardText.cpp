// The clipboard's text formats and the conversions between them by code page.
#include "host/window/ClipboardText.h"

#include "host/base/CodePage.h"
#include "host/window/Clipboard.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// The text up to its NUL (or the end of a datum that lacks one) as UTF-16.
std::u16string Utf16Of(UINT from, const std::vector<BYTE>& bytes, UINT codePage) {
    if (from == CF_UNICODETEXT) {
        // A trailing odd byte is dropped by the division, so 7 bytes give 3 units. The copy goes
        // through memcpy because the bytes need not be aligned for WCHAR.
        std::u16string text(bytes.size() / sizeof(WCHAR), u'\0');
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(WCHAR));
        // Without a NUL, find gives npos, the largest size_t, so min keeps the whole text.
        text.resize(std::min(text.size(), text.find(u'\0')));
        return text;
    }
    auto end = std::find(bytes.begin(), bytes.end(), BYTE{0});
    auto length = static_cast<int>(end - bytes.begin());
    // MultiByteToWideChar fails on a length of 0, so empty text is answered before it.
    if (length == 0)
        return {};
    auto* in = reinterpret_cast<LPCSTR>(bytes.data());
    // The first call measures and the second fills. The explicit length leaves the NUL out of the
    // count, and a failed measurement becomes an empty string.
    int size = MultiByteToWideChar(codePage, 0, in, length, nullptr, 0);
    std::u16string text(static_cast<std::size_t>(std::max(size, 0)), u'\0');
    MultiByteToWideChar(codePage, 0, in, length, text.data(), size);
    return text;
}

std::string MultiByteOf(const std::u16string& text, UINT codePage) {
    if (text.empty())
        return {};
    auto length = static_cast<int>(text.size());
    int size = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

bool IsClipboardTextFormat(UINT format) {
    return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

// Every path cuts at the first NUL and ends with exactly one, even when both formats are the same.
// TakeTextOfDisplay passes CF_TEXT with CP_UTF8 to decode the display's text.
std::vector<BYTE> ConvertClipboardText(UINT from, const std::vector<BYTE>& bytes, UINT to, UINT codePage) {
    if (codePage == 0)
        codePage = GetACP();
    if (from != CF_UNICODETEXT && to != CF_UNICODETEXT) {
        std::vector<BYTE> same(bytes.begin(), std::find(bytes.begin(), bytes.end(), BYTE{0}));
        same.push_back(0);
        return same;
    }
    std::u16string text = Utf16Of(from, bytes, codePage);
    if (to == CF_UNICODETEXT) {
        // The extra zeroed unit is the NUL: "Hi" takes 6 bytes.
        std::vector<BYTE> out((text.size() + 1) * sizeof(WCHAR), 0);
        std::memcpy(out.data(), text.data(), text.size() * sizeof(WCHAR));
        return out;
    }
    std::string narrow = MultiByteOf(text, codePage);
    std::vector<BYTE> out(narrow.begin(), narrow.end());
    out.push_back(0);
    return out;
}

// For CF_UNICODETEXT the code page has no effect, since Utf16Of copies the units as they are.
std::string ClipboardTextToUtf8(UINT from, const std::vector<BYTE>& bytes, UINT codePage) {
    if (codePage == 0)
        codePage = GetACP();
    return MultiByteOf(Utf16Of(from, bytes, codePage), CP_UTF8);
}

} // namespace host
