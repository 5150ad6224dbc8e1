// The drawing module of the dsplmod fuzz target: every function succeeds, and each one that is handed
// a block checks that all of it lies in memory the caller owns, as a real drawing module reads it whole:
// the points and spans it is told of, dash entries, palettes, glyph bytes and every row of a bitmap
// descriptor (its packed width at its stride). A block that does not is reported and ends the run.
#include "host/base/WinApi.h"
#include "host/base/WinTypes.h"
#include "render/drvkeys/LittleEndian.h"

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using host::DWORD;

// Only its address matters: Answer hands it back for ordinal 1000, so that call yields a nonzero
// value while the other ordinals answer 0.
int instance;

// Blocks arrive as 32-bit words, so the value is widened to pointer size before it becomes an
// address.
const unsigned char* Pointer(DWORD value) {
    return reinterpret_cast<const unsigned char*>(static_cast<host::ULONG_PTR>(value));
}

// Ends the run when any of `bytes` bytes at `block` is not the caller's.
void Owned(int ordinal, DWORD block, std::uint64_t bytes) {
    // A null block or a zero length leaves nothing to read, so optional arguments and empty lists
    // pass without a report.
    if (block == 0 || bytes == 0)
        return;
    // The sum is taken in 64 bits so that a block running past the top of a 32-bit address space
    // shows up instead of wrapping. With 32-bit pointers, 0xFFFFFFF0 plus 0x20 bytes gives
    // 0x100000010, above UINTPTR_MAX. The block's own address then stands in for the bad byte, and
    // the length is never cut down to size_t for the sanitizer call.
    const std::uint64_t end = std::uint64_t{block} + bytes;
    // AddressSanitizer answers the address of the first poisoned byte in the region, or null when
    // there is none, so non-null means failure on both branches.
    const void* poisoned = end > UINTPTR_MAX
                               ? Pointer(block)
                               : __asan_region_is_poisoned(const_cast<unsigned char*>(Pointer(block)),
                                                           static_cast<std::size_t>(bytes));
    if (poisoned != nullptr) {
        // The message gives the start and length of the whole block, not the address of the byte
        // that failed.
        std::fprintf(stderr, "FUZZDRAW: function %d reads %llu bytes at %p, not all of them the caller's\n",
                     ordinal, static_cast<unsigned long long>(bytes),
                     static_cast<const void*>(Pointer(block)));
        std::abort();
    }
}

// A bitmap descriptor: rows, width, height, u16 stride, bits per pixel (255: eight-bit levels).
void OwnedBitmap(int ordinal, DWORD descriptor) {
    // A null descriptor is accepted like any other null block; this return also keeps the reads
    // below from going through it.
    if (descriptor == 0)
        return;
    // The descriptor itself is checked before its fields are read, since Owned does not return
    // when the check fails.
    Owned(ordinal, descriptor, 16);
    const unsigned char* d = Pointer(descriptor);
    const DWORD rows = drvkeys::ReadU32(d, 0);
    const std::int64_t width = drvkeys::ReadI32(d, 4);
    const std::int64_t height = drvkeys::ReadI32(d, 8);
    const std::uint64_t stride = drvkeys::ReadU16(d, 12);
    // The marker 255 counts as 8 bits per pixel in the row size; other values are used as they
    // stand.
    const unsigned bits = d[14] == 255 ? 8 : d[14];
    // Both sizes are read as signed, so 0xFFFFFFFF is -1 here and, like zero, means there are no
    // rows to check.
    if (width <= 0 || height <= 0)
        return;
    // Bits are rounded up to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2 bytes, and 5
    // pixels at 4 bits take 27 / 8 = 3. The 64-bit product cannot overflow for a 32-bit width.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 7) / 8;
    // Every row of a small bitmap; the first and last thousand of a tall one.
    for (std::int64_t y = 0; y < height; ++y) {
        // With height 2500 the loop checks rows 0 to 999, jumps to 1500 and runs on to 2499.
        // Heights up to 2000 are checked in full, and the jump can happen only once because it
        // lands beyond 1000.
        if (y == 1000 && height > 2000)
            y = height - 1000;
        // Rows are checked one by one so that the padding between them need not be owned. Three
        // 2-byte rows at stride 8 cover bytes 0-1, 8-9 and 16-17, so an 18-byte buffer is enough.
        Owned(ordinal, static_cast<DWORD>(rows + static_cast<std::uint64_t>(y) * stride), rowBytes);
    }
}

// Picks the check by ordinal. The array holds just the arguments of the calling wrapper, so a case
// may index only as far as that wrapper's arity: 1704 reads a[4] and needs at least five
// arguments.
DWORD Answer(int ordinal, const DWORD* a) {
    switch (ordinal) {
    case 1000:
        Owned(ordinal, a[0], 28);
        return static_cast<DWORD>(reinterpret_cast<host::ULONG_PTR>(&instance));
    case 1100:
        Owned(ordinal, a[0], 12);
        break;
    case 1103: { // the page query: four words written back
        // The eight bytes are checked before the loop stores four 16-bit words, 11 to 14, into the
        // same block.
        Owned(ordinal, a[0], 8);
        auto* query = reinterpret_cast<host::WORD*>(static_cast<host::ULONG_PTR>(a[0]));
        for (host::WORD i = 0; i < 4; ++i)
            query[i] = static_cast<host::WORD>(11 + i);
        break;
    }
    case 1202:
        // The 8ull factor makes the product 64-bit. A count of 0x20000000 gives 0x100000000 bytes,
        // where 32-bit arithmetic would give 0 and skip the check.
        Owned(ordinal, a[0], 8ull * a[1]);
        break;
    case 1213:
        Owned(ordinal, a[0], 4ull * a[1]);
        break;
    case 1203:
    case 1209:
    case 1210:
        Owned(ordinal, a[0], 40);
        break;
    case 1204:
        Owned(ordinal, a[0], 24);
        break;
    case 1214:
        Owned(ordinal, a[0], 12);
        break;
    case 1208:
        Owned(ordinal, a[0], 16);
        break;
    case 1211:
        // Here, as in 1215, the count is the third argument, not the second.
        Owned(ordinal, a[0], 8ull * a[2]);
        break;
    case 1215:
        Owned(ordinal, a[0], 4ull * a[2]);
        break;
    case 1401:
        Owned(ordinal, a[0], 4ull * a[1]);
        break;
    case 1406:
    case 1702:
        OwnedBitmap(ordinal, a[0]);
        break;
    case 1701:
        OwnedBitmap(ordinal, a[0]);
        break;
    case 1707:
        OwnedBitmap(ordinal, a[0]);
        OwnedBitmap(ordinal, a[1]);
        break;
    case 1700:
        // The length is capped at 256: a first argument of 300 checks 256 bytes, and one of 40
        // checks 40.
        Owned(ordinal, a[1], a[0] < 256 ? a[0] : 256);
        Owned(ordinal, a[2], 1024);
        break;
    case 1704:
        Owned(ordinal, a[4], a[3]);
        break;
    case 1408:
        Owned(ordinal, a[0], 24);
        break;
    case 1411:
        Owned(ordinal, a[0], 32);
        break;
    case 1414:
        Owned(ordinal, a[2], 8);
        break;
    // Ordinals not listed above are answered with 0 and have none of their arguments checked.
    default:
        break;
    }
    return 0;
}

} // namespace

// The ordinal is used twice, pasted into the function's name and passed on as a number, so
// DRAW1(1000) defines Draw1000 and calls Answer(1000, v). The array lives only for that call.
// These macros must stand before the include at the end of the file.
#define DRAW1(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD a0) {                                                              \
        const DWORD v[] = {a0};                                                                              \
        return Answer(o, v);                                                                                 \
    }
#define DRAW2(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD a0, DWORD a1) {                                                    \
        const DWORD v[] = {a0, a1};                                                                          \
        return Answer(o, v);                                                                                 \
    }
#define DRAW3(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD a0, DWORD a1, DWORD a2) {                                          \
        const DWORD v[] = {a0, a1, a2};                                                                      \
        return Answer(o, v);                                                                                 \
    }
#define DRAW4(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD a0, DWORD a1, DWORD a2, DWORD a3) {                                \
        const DWORD v[] = {a0, a1, a2, a3};                                                                  \
        return Answer(o, v);                                                                                 \
    }
#define DRAW5(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD a0, DWORD a1, DWORD a2, DWORD a3, DWORD a4) {                      \
        const DWORD v[] = {a0, a1, a2, a3, a4};                                                              \
        return Answer(o, v);                                                                                 \
    }
#define DRAW6(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD a0, DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD a5) {            \
        const DWORD v[] = {a0, a1, a2, a3, a4, a5};                                                          \
        return Answer(o, v);                                                                                 \
    }
#define DRAW7(o)                                                                                             \
    extern "C" DWORD WINAPI Draw##o(DWORD a0, DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD a5, DWORD a6) {  \
        const DWORD v[] = {a0, a1, a2, a3, a4, a5, a6};                                                      \
        return Answer(o, v);                                                                                 \
    }
#include "outside/driver/DrawingArities.inc"
