// The keys that are down, for GetKeyState and GetAsyncKeyState.
#include "host/window/KeyState.h"

#include <array>
#include <atomic>

namespace host {
namespace {

// Holds one atomic byte per virtual key, written by SetKeyDown and read by the two getters; codes
// above 255 read as up and are ignored when set.
std::array<std::atomic<unsigned char>, 256> keys{}; // bit 0: down, bit 1: toggled

} // namespace

SHORT GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    unsigned char k = keys[static_cast<std::size_t>(virtualKey)].load();
    return static_cast<SHORT>(((k & 1) ? 0x8000 : 0) | ((k & 2) ? 1 : 0));
}

SHORT GetAsyncKeyState(int virtualKey) {
    return static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000);
}

void SetKeyDown(UINT virtualKey, bool down) {
    if (virtualKey > 255)
        return;
    auto& k = keys[virtualKey];
    unsigned char now = k.load();
    // A repeated press changes nothing. Press, release, press, release takes the byte through 3,
    // 2, 1, 0.
    unsigned char next = down ? static_cast<unsigned char>((now & 1) ? now : ((now | 1) ^ 2))
                              : static_cast<unsigned char>(now & ~1);
    k.store(next);
}

} // namespace host
