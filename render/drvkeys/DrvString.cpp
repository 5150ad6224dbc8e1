// The driver key library's string length, copy, compare and memory copy helpers.
#include "render/drvkeys/DrvString.h"

#include <cstring>

namespace drvkeys {

host::DWORD DrvStrLen(const char* text) {
    return static_cast<host::DWORD>(std::strlen(text));
}

host::DWORD DrvStrCopy(char* to, const char* from) {
    // Counts the terminator: "abc" copies and returns 4.
    const host::DWORD size = DrvStrLen(from) + 1;
    std::memcpy(to, from, size);
    return size;
}

int DrvStrCompare(const char* a, const char* b) {
    // Tells only equal from different, not order.
    return std::strcmp(a, b) == 0 ? 0 : 1;
}

void DrvMemCopy(void* to, const void* from, host::DWORD count) {
    if (count != 0)
        std::memcpy(to, from, count);
}

} // namespace drvkeys
