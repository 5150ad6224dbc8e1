// The diagnostic trace: scopes writing indented, time-stamped entries and dumps into "C:\ORB3.LOG".
#include "monitor/bidi/CTraceScope.h"

#include "host/base/Files.h"
#include "host/base/Handle.h"
#include "host/base/SystemInfo.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>

namespace {

constexpr const char* kTraceFile = "C:\\ORB3.LOG";
constexpr const char* kDumpHeader =
    "      00 01 02 03 04 05 06 07 - 08 09 0A 0B 0C 0D 0E 0F   0123456789ABCDEF\n";
constexpr const char* kDumpRule =
    "-----+--+--+--+--+--+--+--+--+-+--+--+--+--+--+--+--+--+-+----------------+\n";
// As wide as the "%010u.%u: " prefix, so that dump rows line up under the header.
constexpr const char* kPrefixBlanks = "              ";

std::atomic<host::DWORD> traceMask{0};

// One lock for the whole process, made at first use and kept: the user-interface thread and the
// status thread trace at once, and the lock must outlive the last scope of either.
struct TraceState {
    // Guards the depths, the scope count and the appends to the file. It is not recursive, so code
    // holding it must not call TraceLine or WriteEntry.
    std::mutex lock;
    unsigned depth[CTraceScope::kCategories] = {};
    unsigned openScopes = 0;
};

TraceState& State() {
    // Never destroyed: scopes may close during exit. Built in place, so that taking it cannot fail.
    alignas(TraceState) static unsigned char storage[sizeof(TraceState)];
    static TraceState* state = new (storage) TraceState;
    return *state;
}

// Reads the shared depth, so the caller must hold the lock. Depth 3 gives six blanks.
std::string Indentation(host::DWORD category) {
    return std::string(2 * State().depth[category], ' ');
}

std::string Prefix(host::DWORD category) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%010u.%u: ", host::GetTickCount(), category);
    return prefix;
}

// Appends text to the trace file in text mode (LF written as CR LF). A file that cannot be opened
// loses the entry: tracing never changes what the traced code does. Called under the lock.
void AppendToTraceFile(const std::string& text) {
    std::string crlf;
    crlf.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    host::UniqueHandle file(
        host::CreateFileA(kTraceFile, host::GENERIC_WRITE,
                          host::FILE_SHARE_READ | host::FILE_SHARE_WRITE | host::FILE_SHARE_DELETE, nullptr,
                          host::OPEN_ALWAYS, host::FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    // OPEN_ALWAYS keeps an existing file's contents; without the move to the end, the entry would
    // overwrite its start.
    host::SetFilePointer(file.get(), 0, nullptr, host::FILE_END);
    host::DWORD written = 0;
    host::WriteFile(file.get(), crlf.data(), static_cast<host::DWORD>(crlf.size()), &written, nullptr);
}

void WriteEntry(const CTraceScope& scope, const std::string& text) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    AppendToTraceFile(Prefix(scope.m_dwCategory) + Indentation(scope.m_dwCategory) + text);
}

void WriteDump(const CTraceScope& scope, const unsigned char* bytes, host::DWORD length) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const std::string indent = Indentation(scope.m_dwCategory);
    std::string text = Prefix(scope.m_dwCategory) + indent + kDumpHeader;
    text += kPrefixBlanks + indent + kDumpRule;
    for (host::DWORD row = 0; row < length; row += 16) {
        char cell[16];
        std::snprintf(cell, sizeof cell, "%04X:", static_cast<unsigned>(row));
        text += kPrefixBlanks + indent + cell;
        std::string column;
        for (host::DWORD i = 0; i < 16; ++i) {
            const bool present = row + i < length;
            if (i == 8)
                text += present ? " -" : "  ";
            if (!present) {
                text += "   ";
                column += ' ';
                continue;
            }
            const unsigned char b = bytes[row + i];
            std::snprintf(cell, sizeof cell, " %02x", b);
            text += cell;
            column += (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
        }
        text += "   " + column + "\n";
    }
    AppendToTraceFile(text);
}

} // namespace

void SetTraceMask(host::DWORD mask) {
    traceMask = mask;
}

host::DWORD GetTraceMask() {
    return traceMask;
}

// A category out of range counts as 0, which keeps the depth index within the array.
CTraceScope::CTraceScope(const char* name, host::DWORD category)
    : m_dwCategory(category < kCategories ? category : 0), m_bActive(0) {
    const host::DWORD mask = traceMask;
    // Bit n of the mask switches category n: a mask of 5 traces categories 0 and 2. The outcome is
    // kept in m_bActive, so a later SetTraceMask does not part a scope's heading from its closing
    // rule.
    if (mask == 0 || (mask & (1u << m_dwCategory)) == 0)
        return;
    m_bActive = 1;
    auto& state = State();
    {
        std::lock_guard guard(state.lock);
        ++state.openScopes;
    }
    TraceLine(*this, "\n");
    TraceLine(*this, "---\n");
    if (name != nullptr)
        TraceLine(*this, "%s\n", name);
    // The depth rises after the heading, so the name stands at the outer level and what follows
    // two blanks deeper.
    std::lock_guard guard(state.lock);
    ++state.depth[m_dwCategory];
}

CTraceScope::~CTraceScope() {
    if (!m_bActive)
        return;
    auto& state = State();
    {
        // The depth falls before the closing rule is written, which lines it up with the opening
        // one.
        std::lock_guard guard(state.lock);
        if (state.depth[m_dwCategory] > 0)
            --state.depth[m_dwCategory];
    }
    TraceLine(*this, "---\n");
    std::lock_guard guard(state.lock);
    --state.openScopes;
}

// An entry that cannot be built for want of memory is lost like one the file refuses: the scopes'
// destructors write too, and tracing never changes what the traced code does.
int TraceLine(const CTraceScope& scope, const char* format, ...) {
    if (!scope.m_bActive)
        return 0;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    try {
        std::string text(needed > 0 ? static_cast<std::size_t>(needed) : 0, '\0');
        if (needed > 0)
            std::vsnprintf(text.data(), text.size() + 1, format, args);
        WriteEntry(scope, text);
    } catch (const std::bad_alloc&) {
    }
    va_end(args);
    return scope.m_bActive;
}

void TraceDump(const CTraceScope& scope, const void* data, host::DWORD length) {
    if (!scope.m_bActive || data == nullptr || length == 0)
        return;
    try {
        WriteDump(scope, static_cast<const unsigned char*>(data), length);
    } catch (const std::bad_alloc&) {
    }
}
