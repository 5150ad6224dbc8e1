// The stand-in driver modules' shared part: settings from the environment, call counts, the call log.
#include "outside/driver/DriverControl.h"

#include "render/drvkeys/LittleEndian.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace driver {

namespace {

// Answers configured results, numbers calls and turns call arguments into text for a log. Settings
// are looked up in the environment at the moment of use, and an unset variable reads as an empty
// string, which the functions below treat as nothing configured. A caller can take a number from
// CountCall and pass it to ConfiguredResult to pick the result of that one call; the counts live
// in a single static map until ResetCallCounts clears it.
std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Opens and closes the file on each call, in append mode, so lines from several writers land in
// call order. An empty path or a file that cannot be opened drops the data silently.
void AppendToFile(const std::string& path, const void* data, std::size_t size) {
    if (path.empty())
        return;
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr)
        return;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
}

} // namespace

// Scans the whole list without stopping at a match, so the last matching item wins: with
// "10=0,10@2=5" call 1 of "10" answers 0 and call 2 answers 5.
std::optional<host::LONG> ConfiguredResult(std::string_view key, unsigned callNumber) {
    const std::string results = Setting("ORB_DRIVER_RESULTS");
    std::optional<host::LONG> answer;
    std::size_t start = 0;
    while (start <= results.size()) {
        std::size_t end = results.find(',', start);
        if (end == std::string::npos)
            end = results.size();
        const std::string item = results.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = item.find('=');
        // Items without '=' are skipped, which also covers the empty item an unset variable or a
        // trailing comma yields.
        if (equals == std::string::npos)
            continue;
        std::string name = item.substr(0, equals);
        unsigned only = 0;
        // Zero means no call number was given, so the item applies to every call of its key. The
        // '@' part is cut off before the name is compared.
        if (const std::size_t at = name.find('@'); at != std::string::npos) {
            only = static_cast<unsigned>(std::strtoul(name.c_str() + at + 1, nullptr, 10));
            name.resize(at);
        }
        if (name != key || (only != 0 && only != callNumber))
            continue;
        // Parsed as 64 bits first, so that 0x80000000 and above still reach the 32-bit result with
        // their bits intact. Base 0 accepts the 0x prefix.
        answer = static_cast<host::LONG>(std::strtoll(item.c_str() + equals + 1, nullptr, 0));
    }
    return answer;
}

namespace {
std::map<std::string, unsigned>& CallCounts() {
    static std::map<std::string, unsigned> counts;
    return counts;
}
} // namespace

unsigned CountCall(const std::string& key) {
    // A key seen for the first time starts at 0 in the map, so its first call is number 1, as
    // ConfiguredResult expects.
    return ++CallCounts()[key];
}

void ResetCallCounts() {
    CallCounts().clear();
}

void LogLine(const std::string& line) {
    const std::string text = line + "\n";
    AppendToFile(Setting("ORB_DRIVER_LOG"), text.data(), text.size());
}

void AppendJobData(const void* data, std::size_t size) {
    AppendToFile(Setting("ORB_DRIVER_JOB"), data, size);
}

std::string FormatBytes(const void* data, std::size_t size, std::size_t limit) {
    if (data == nullptr)
        return "null";
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "[";
    const auto* bytes = static_cast<const host::BYTE*>(data);
    // Stops at the smaller of size and limit; three bytes 01 02 ff with a limit of 2 give "[01 02
    // ...]".
    for (std::size_t i = 0; i < size && i < limit; ++i) {
        if (i != 0)
            text += ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    if (size > limit)
        text += " ...";
    return text + "]";
}

std::string FormatLongs(const void* data, std::size_t count) {
    if (data == nullptr)
        return "null";
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(drvkeys::ReadI32(data, i * 4));
    return text + "}";
}

std::string FormatShorts(const void* data, std::size_t count) {
    if (data == nullptr)
        return "null";
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(drvkeys::ReadI16(data, i * 2));
    return text + "}";
}

// A point takes 8 bytes when wide and 4 otherwise, with y in the second half. A count of 0 gives
// an empty string, not "null".
std::string FormatPoints(const void* data, std::size_t count, bool wide) {
    if (data == nullptr)
        return "null";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const long x = wide ? drvkeys::ReadI32(data, i * 8) : drvkeys::ReadI16(data, i * 4);
        const long y = wide ? drvkeys::ReadI32(data, i * 8 + 4) : drvkeys::ReadI16(data, i * 4 + 2);
        text += (i == 0 ? "(" : " (") + std::to_string(x) + "," + std::to_string(y) + ")";
    }
    return text;
}

// 0xffffffff comes out as "-1".
std::string Signed(host::DWORD value) {
    return std::to_string(static_cast<host::LONG>(value));
}

std::string Hex(host::DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

} // namespace driver
