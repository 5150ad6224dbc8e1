// The do-nothing drawing module: every function succeeds at once, so that a benchmark measures the
// rendering module's own cost.
#include "host/base/WinApi.h"
#include "host/base/WinTypes.h"

namespace {

using host::DWORD;

// Only the address matters: it is the handle that function 1000 returns, and it stays the same
// however often 1000 is called.
int instance;
// Answer raises this on entry, before it looks at the ordinal, and nothing sets it back.
DWORD calls; // every drawing call but 1000, for a benchmark's calls per record

// Shared body of all the exports below. Function 1000 answers a handle, which must not be 0, since
// the recording drawing module uses 0 there for a refused creation; the other functions answer 0.
DWORD Answer(int ordinal) {
    ++calls;
    return ordinal == 1000 ? static_cast<DWORD>(reinterpret_cast<host::ULONG_PTR>(&instance)) : 0;
}

} // namespace

// The number of drawing calls so far.
extern "C" DWORD WINAPI NullDrawCallCount() {
    // The count runs on for as long as the module is loaded, so the calls of one record are the
    // difference between a reading before it and one after it.
    return calls;
}

// One macro for each number of parameters. The ordinal is pasted into the export's name and also
// passed to Answer. The number of parameters must match what callers push even though the values
// are ignored, because a 32-bit WINAPI function removes its own arguments from the stack.
#define DRAW1(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD) {                                                                 \
        return Answer(o);                                                                                    \
    }
#define DRAW2(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD, DWORD) {                                                          \
        return Answer(o);                                                                                    \
    }
#define DRAW3(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD, DWORD, DWORD) {                                                   \
        return Answer(o);                                                                                    \
    }
#define DRAW4(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD, DWORD, DWORD, DWORD) {                                            \
        return Answer(o);                                                                                    \
    }
#define DRAW5(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD, DWORD, DWORD, DWORD, DWORD) {                                     \
        return Answer(o);                                                                                    \
    }
#define DRAW6(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) {                              \
        return Answer(o);                                                                                    \
    }
// The macros must all be defined before the include below, which is where they are put to use.
#define DRAW7(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) {                       \
        return Answer(o);                                                                                    \
    }

#include "outside/driver/DrawingArities.inc"
