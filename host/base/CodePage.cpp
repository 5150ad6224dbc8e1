// The system code page (1252 or 932) and conversions between it, UTF-16 and UTF-8 through iconv.
#include "host/base/CodePage.h"

#include "host/base/LastError.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace host {

namespace {

// Turns bytes into UTF-16 with Decode and UTF-16 into bytes with Encode. Both run iconv until it
// stops at something it cannot convert, write a substitute themselves and let iconv go on behind
// it. The Windows-style functions check their arguments, call one of the two and pass the result
// to Deliver, which applies the size rules and sets the last error. AcpToUtf8 and Utf8ToAcp chain
// both steps and return a string instead. The code page comes from the environment through GetACP,
// and the iconv converters from a per-thread cache, so threads share no conversion state.
bool StartsWithJa(const char* value) {
    return value != nullptr && std::strncmp(value, "ja", 2) == 0;
}

// Resolves the two symbolic values to 932 or 1252, so that later comparisons such as cp == 932
// work on the real number. Other values pass through unchecked; IconvName sorts out the unknown
// ones.
UINT EffectiveCodePage(UINT cp) {
    return cp == CP_ACP || cp == CP_OEMCP ? GetACP() : cp;
}

// The names glibc's iconv knows these code pages by; null for one the host does not offer.
const char* IconvName(UINT cp) {
    switch (cp) {
    case 1252:
        return "CP1252";
    case 932:
        return "CP932";
    case CP_UTF8:
        return "UTF-8";
    default:
        return nullptr;
    }
}

// The five bytes code page 1252 leaves undefined map to the C1 controls of the same value, as on Windows.
bool IsUndefinedIn1252(unsigned value) {
    return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

// The trail ranges leave out 0x7F and overlap both ASCII and the lead bytes, so this test means
// something only for a byte that follows a lead byte.
bool IsTrailByte932(BYTE byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// UTF-16 writes a character above U+FFFF as a high unit followed by a low one: U+1F600 is D83D
// DE00. Either unit without its partner is invalid.
bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// One converter per direction and code page for each thread, reused: opening one costs more than a
// short conversion.
class ConverterCache {
public:
    // Runs when the owning thread ends, as the cache is thread_local in Converter. Failed opens
    // are not stored, so each descriptor here is valid to close.
    ~ConverterCache() {
        for (auto& [key, cd] : converters_)
            iconv_close(cd);
    }
    // Returns a converter that the cache keeps owning; callers must not close it. Both names must
    // be non-null because they are made into std::string keys. A failed open returns iconv's error
    // value and is tried again on the next call.
    iconv_t Get(const char* to, const char* from) {
        auto key = std::make_pair(std::string(to), std::string(from));
        auto it = converters_.find(key);
        if (it == converters_.end()) {
            iconv_t cd = iconv_open(to, from);
            if (cd == reinterpret_cast<iconv_t>(-1))
                return cd;
            it = converters_.emplace(std::move(key), cd).first;
        }
        // An earlier conversion may have stopped at an error partway through its text, and its
        // state must not leak into this one.
        iconv(it->second, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        return it->second;
    }

private:
    std::map<std::pair<std::string, std::string>, iconv_t> converters_;
};

// An iconv descriptor carries state and cannot serve two conversions at once, so each thread has
// its own cache.
iconv_t Converter(const char* to, const char* from) {
    thread_local ConverterCache cache;
    return cache.Get(to, from);
}

bool IsConverter(iconv_t cd) {
    return cd != reinterpret_cast<iconv_t>(-1);
}

enum class Outcome { Ok, Invalid, NoConverter };

// Bytes of code page cp to UTF-16; with strict, an undecodable sequence fails the whole conversion.
Outcome Decode(UINT cp, std::string_view in, bool strict, std::u16string& out) {
    // cp must be a code page IconvName knows, since a null name would reach std::string. The
    // public converters check this first, and GetACP only returns known ones. The explicit LE form
    // keeps iconv from putting a byte order mark in front.
    iconv_t cd = Converter("UTF-16LE", IconvName(cp));
    if (!IsConverter(cd))
        return Outcome::NoConverter;
    out.assign(in.size() + 1, u'\0'); // no code page makes more than one UTF-16 unit per byte
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = reinterpret_cast<char*>(out.data());
    size_t dstLeft = out.size() * sizeof(char16_t);
    // Each round converts as far as iconv gets. Success ends the loop; on an error src stands at
    // the offending byte, which is handled below before the next round.
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        // EILSEQ is an invalid sequence and EINVAL one cut off by the end of the input; both are
        // handled as undecodable characters. Any other error ends the conversion.
        if (errno != EILSEQ && errno != EINVAL)
            return Outcome::Invalid;
        auto byte = static_cast<BYTE>(*src);
        char16_t replacement = cp == 932 ? u'\u30FB' : u'\uFFFD';
        size_t skip = 1;
        // Tested before strict, so these five bytes convert even under MB_ERR_INVALID_CHARS: 0x81
        // becomes U+0081, and Encode turns it back into 0x81.
        if (cp == 1252 && IsUndefinedIn1252(byte)) {
            replacement = byte;
        } else if (strict) {
            return Outcome::Invalid;
        } else if (cp == 932 && IsDBCSLeadByteEx(932, byte) && srcLeft > 1 &&
                   IsTrailByte932(static_cast<BYTE>(src[1]))) {
            skip = 2; // a pair the table lacks is one unknown character
        }
        // Copied bytewise because dst is a char pointer that iconv moves along. The room is sure
        // to be there: each replacement stands for at least one input byte, and the buffer has a
        // unit for each.
        std::memcpy(dst, &replacement, sizeof replacement);
        dst += sizeof replacement;
        dstLeft -= sizeof replacement;
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Cuts off the unused tail. For "abc" the buffer has 4 units (8 bytes); 6 bytes are written, 2
    // are left, and 4 - 1 gives 3 units.
    out.resize(out.size() - dstLeft / sizeof(char16_t));
    return Outcome::Ok;
}

// UTF-16 to bytes of code page cp. Characters the code page lacks become defaultChar (and set
// usedDefault); unpaired surrogates become U+FFFD in UTF-8, or fail under strict.
Outcome Encode(UINT cp, std::u16string_view in, std::string_view defaultChar, bool strict, bool& usedDefault,
               std::string& out) {
    // As in Decode, cp must have an iconv name. The input's memory is handed over as it lies,
    // which suits UTF-16LE on a little-endian host.
    iconv_t cd = Converter(IconvName(cp), "UTF-16LE");
    if (!IsConverter(cd))
        return Outcome::NoConverter;
    out.assign(in.size() * 3 + 8, '\0'); // three bytes per unit is UTF-8's most, and U+FFFD's length
    char* src = reinterpret_cast<char*>(const_cast<char16_t*>(in.data()));
    size_t srcLeft = in.size() * sizeof(char16_t);
    char* dst = out.data();
    size_t dstLeft = out.size();
    // Appends bytes at the current output position and keeps dst and dstLeft in step. The position
    // is taken as an offset first because resize may move the buffer and leave dst dangling.
    auto put = [&](std::string_view bytes) {
        size_t written = out.size() - dstLeft;
        if (bytes.size() > dstLeft) { // a long default character: make room
            out.resize(out.size() + bytes.size() + in.size());
            dstLeft = out.size() - written;
        }
        std::memcpy(out.data() + written, bytes.data(), bytes.size());
        dst = out.data() + written + bytes.size();
        dstLeft -= bytes.size();
    };
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        // The output is full but the input is fine: double the buffer, rebuild dst from its offset
        // and go on at the same source position.
        if (errno == E2BIG) {
            size_t written = out.size() - dstLeft;
            out.resize(out.size() * 2);
            dst = out.data() + written;
            dstLeft = out.size() - written;
            continue;
        }
        if (errno != EILSEQ && errno != EINVAL)
            return Outcome::Invalid;
        char16_t unit;
        std::memcpy(&unit, src, sizeof unit);
        size_t skip = sizeof(char16_t);
        bool isPair = false;
        // A valid pair the code page lacks must be skipped whole, so that U+1F600 becomes one
        // default character and not two. srcLeft is checked first because a high surrogate may be
        // the last unit of the input.
        if (IsHighSurrogate(unit) && srcLeft >= 2 * sizeof(char16_t)) {
            char16_t next;
            std::memcpy(&next, src + sizeof unit, sizeof next);
            isPair = IsLowSurrogate(next);
        }
        if (isPair)
            skip *= 2;
        // The reverse of Decode's rule: U+0081 goes back to byte 0x81 and does not count as a use
        // of the default character.
        if (cp == 1252 && IsUndefinedIn1252(unit)) {
            put(std::string(1, static_cast<char>(unit)));
        } else if (cp == CP_UTF8) {
            // iconv can write each valid character in UTF-8, so what stops it here is an unpaired
            // surrogate. The three bytes put below are U+FFFD.
            if (strict)
                return Outcome::Invalid;
            put("\xEF\xBF\xBD");
        } else {
            if (strict)
                return Outcome::Invalid;
            put(defaultChar);
            usedDefault = true;
        }
        src += skip;
        srcLeft -= skip;
        // Clears the state the error left, so that the next round starts cleanly behind the
        // skipped character.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(out.size() - dstLeft);
    return Outcome::Ok;
}

// Copies a converted text to the caller's buffer with the Windows size rules.
template <class Char>
int Deliver(const std::basic_string<Char>& text, Char* out, int outSize) {
    // Sizes count characters of the output type and include a NUL only if the input had one: "abc"
    // with length -1 needs 4, with length 3 it needs 3, and no NUL is added.
    auto needed = static_cast<int>(text.size());
    if (outSize == 0)
        return needed;
    // A buffer that is too small still receives the part that fits, without a terminator, though
    // the answer is 0. An exact fit succeeds.
    if (outSize < needed) {
        std::memcpy(out, text.data(), static_cast<size_t>(outSize) * sizeof(Char));
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, text.data(), text.size() * sizeof(Char));
    return needed;
}

// Returns 0, the failure value of both conversion functions, so that a caller can set the error
// and leave in one statement.
int Fail(LONG code) {
    SetLastError(code);
    return 0;
}

} // namespace

// The first variable that is set and not empty decides alone: with LC_ALL=en_US and LANG=ja_JP the
// answer is false, as LANG is not reached.
bool LocaleIsJapanese() {
    // The locale's own choice, in the order POSIX gives the variables precedence.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return StartsWithJa(value);
    }
    return false;
}

// A setting other than 932 or 1252, such as "65001" or plain text, is ignored and the locale
// decides.
UINT GetACP() {
    if (const char* setting = std::getenv("ORB_CODEPAGE"); setting != nullptr) {
        long value = std::strtol(setting, nullptr, 10);
        if (value == 932 || value == 1252)
            return static_cast<UINT>(value);
    }
    return LocaleIsJapanese() ? 932 : 1252;
}

// The gap between the two ranges, 0xA0 to 0xDF, holds the half-width katakana, which are single
// bytes in 932.
BOOL IsDBCSLeadByteEx(UINT cp, BYTE byte) {
    if (EffectiveCodePage(cp) != 932)
        return FALSE;
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE byte) {
    return IsDBCSLeadByteEx(CP_ACP, byte);
}

// In 932 the bytes 0x83 0x5C are one character whose second byte equals a backslash; stepping by
// two here keeps it from being taken for a separator. p must not be null.
LPSTR CharNextA(LPCSTR p) {
    if (*p == '\0')
        return const_cast<LPSTR>(p);
    if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0')
        return const_cast<LPSTR>(p + 2);
    return const_cast<LPSTR>(p + 1);
}

LPSTR CharPrevA(LPCSTR start, LPCSTR current) {
    if (current <= start)
        return const_cast<LPSTR>(start);
    // Lead and trail bytes overlap in value, so only a walk from the start finds the boundaries.
    LPCSTR p = start;
    // Stops at the last character that starts before current. With 0x83 0x5C 'a' and current at
    // 'a', the first step already reaches current, so start is returned. A current in the middle
    // of a character gives that character's start. next == p means the NUL came before current,
    // which would otherwise loop forever.
    for (;;) {
        LPCSTR next = CharNextA(p);
        if (next >= current || next == p)
            return const_cast<LPSTR>(p);
        p = next;
    }
}

// Checks the arguments, decodes the whole input into a temporary string and lets Deliver answer,
// so a size query costs as much as a conversion.
int MultiByteToWideChar(UINT cp, DWORD flags, LPCSTR in, int length, LPWSTR out, int outChars) {
    cp = EffectiveCodePage(cp);
    if (in == nullptr || length == 0 || length < -1 || outChars < 0 || (out == nullptr && outChars != 0) ||
        IconvName(cp) == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    // UTF-8 accepts no flag but MB_ERR_INVALID_CHARS, so even MB_PRECOMPOSED fails here; for 932
    // and 1252 other flags are ignored.
    if (cp == CP_UTF8 && (flags & ~MB_ERR_INVALID_CHARS) != 0)
        return Fail(ERROR_INVALID_FLAGS);
    size_t size = length == -1 ? std::strlen(in) + 1 : static_cast<size_t>(length);
    std::u16string text;
    switch (Decode(cp, std::string_view(in, size), (flags & MB_ERR_INVALID_CHARS) != 0, text)) {
    case Outcome::Ok:
        return Deliver(text, out, outChars);
    case Outcome::Invalid:
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    case Outcome::NoConverter:
        break;
    }
    return Fail(ERROR_INVALID_PARAMETER);
}

int WideCharToMultiByte(UINT cp, DWORD flags, LPCWSTR in, int length, LPSTR out, int outBytes,
                        LPCSTR defaultChar, BOOL* usedDefault) {
    cp = EffectiveCodePage(cp);
    if (in == nullptr || length == 0 || length < -1 || outBytes < 0 || (out == nullptr && outBytes != 0) ||
        IconvName(cp) == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    // UTF-8 can hold each valid character, so a default character has no meaning there and asking
    // for one is an error.
    if (cp == CP_UTF8 && (defaultChar != nullptr || usedDefault != nullptr))
        return Fail(ERROR_INVALID_PARAMETER);
    if (cp == CP_UTF8 && (flags & ~WC_ERR_INVALID_CHARS) != 0)
        return Fail(ERROR_INVALID_FLAGS);
    size_t size = length == -1 ? std::char_traits<char16_t>::length(in) + 1 : static_cast<size_t>(length);
    std::string fallback = "?";
    // Only the first character of defaultChar is used; CharNextA keeps both bytes of a double-byte
    // one together. A null or empty string leaves "?".
    if (defaultChar != nullptr && *defaultChar != '\0')
        fallback.assign(defaultChar, static_cast<size_t>(CharNextA(defaultChar) - defaultChar));
    bool strict = cp == CP_UTF8 && (flags & WC_ERR_INVALID_CHARS) != 0;
    bool defaulted = false;
    std::string text;
    switch (Encode(cp, std::u16string_view(in, size), fallback, strict, defaulted, text)) {
    case Outcome::Ok:
        // Set before Deliver, so the caller learns it from a size query or a buffer that is too
        // small as well.
        if (usedDefault != nullptr)
            *usedDefault = defaulted ? TRUE : FALSE;
        return Deliver(text, out, outBytes);
    case Outcome::Invalid:
        return Fail(ERROR_NO_UNICODE_TRANSLATION);
    case Outcome::NoConverter:
        break;
    }
    return Fail(ERROR_INVALID_PARAMETER);
}

// Lenient in both steps: undecodable bytes are replaced, not refused. An empty result therefore
// means empty input or a conversion that could not run at all. The last error is not set.
std::string AcpToUtf8(std::string_view text) {
    std::u16string wide;
    std::string utf8;
    bool ignored = false;
    if (Decode(GetACP(), text, false, wide) != Outcome::Ok ||
        Encode(CP_UTF8, wide, "?", false, ignored, utf8) != Outcome::Ok)
        return {};
    return utf8;
}

// The same two steps in reverse. Invalid UTF-8 first becomes U+FFFD, which neither code page has,
// and so ends as "?".
std::string Utf8ToAcp(std::string_view text) {
    std::u16string wide;
    std::string bytes;
    bool ignored = false;
    if (Decode(CP_UTF8, text, false, wide) != Outcome::Ok ||
        Encode(GetACP(), wide, "?", false, ignored, bytes) != Outcome::Ok)
        return {};
    return bytes;
}

} // namespace host
