// The do-nothing output module: every function succeeds at once (for benchmarks).
#include "host/base/WinApi.h"
#include "host/base/WinTypes.h"

namespace {

using host::DWORD;
using host::LONG;

// Only the addresses of these two objects are handed out; their values are never read.
int instance;
int jobObject;

} // namespace

// The first argument is the address that receives the instance.
extern "C" LONG WINAPI Out10(DWORD out, DWORD, DWORD) {
    *reinterpret_cast<void**>(out) = &instance;
    return 0;
}
extern "C" LONG WINAPI Out14(DWORD) {
    return 0;
}
extern "C" LONG WINAPI Out11(DWORD, DWORD) {
    return 0;
}
extern "C" LONG WINAPI Out13(DWORD) {
    return 0;
}
extern "C" LONG WINAPI Out2000(DWORD, DWORD, DWORD, DWORD, DWORD) {
    return 0;
}
// Answers 1, as the recording output module does here by default.
extern "C" LONG WINAPI Out2100(DWORD, DWORD) {
    return 1;
}
extern "C" LONG WINAPI Out2200(DWORD out, DWORD, DWORD, DWORD) {
    *reinterpret_cast<void**>(out) = &instance;
    return 0;
}
// Kind 10 answers a plain number, the other kinds an address, so the return type has to hold
// either.
extern "C" host::ULONG_PTR WINAPI Out100(DWORD kind, DWORD, DWORD, DWORD, DWORD, DWORD) {
    return kind == 10 ? 0x00030001 : reinterpret_cast<host::ULONG_PTR>(&jobObject);
}
extern "C" LONG WINAPI Out101(DWORD, DWORD) {
    return 0;
}
