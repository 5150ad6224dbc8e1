// The drawing module as the rendering module sees it: its 53 functions taken by ordinal, how they are
// called, and the block that creates its instance.
#pragma once

#include "render/DsplState.h"

#include <array>

namespace dspl {

// The ordinals in the order of DsplState::drawing. 1103 stands twice; the later position is the one called.
inline constexpr std::array<host::WORD, kDrawingFunctionCount> kDrawingOrdinals = {
    1000, 1001, 1100, 1101, 1102, 1103, 1200, 1201, 1212, 1202, 1213, 1203, 1204, 1214,
    1205, 1206, 1207, 1208, 1209, 1210, 1211, 1215, 1300, 1301, 1302, 1400, 1401, 1402,
    1403, 1404, 1405, 1406, 1407, 1409, 1410, 1408, 1412, 1500, 1501, 1600, 1601, 1602,
    1701, 1702, 1707, 1700, 1703, 1704, 1705, 1706, 1103, 1411, 1414};

// The only function a drawing module may lack.
inline constexpr host::WORD kOptionalDrawingOrdinal = 1414;

// The position of an ordinal in DsplState::drawing (the last one for 1103). Calls take it as a constant,
// so that an ordinal the table lacks does not compile.
constexpr int DrawingSlot(host::WORD ordinal) {
    for (int i = kDrawingFunctionCount - 1; i >= 0; --i) {
        if (kDrawingOrdinals[i] == ordinal)
            return i;
    }
    throw "not a drawing-module ordinal";
}

// Drawing functions report success with 0 in the low 16 bits of their status.
inline bool DrawingSucceeded(host::DWORD status) {
    return (status & 0xFFFF) == 0;
}

// A pointer or a signed value as the 32-bit argument of a drawing function.
inline host::DWORD Arg(const void* pointer) {
    return static_cast<host::DWORD>(reinterpret_cast<host::ULONG_PTR>(pointer));
}
inline host::DWORD Arg(host::LONG value) {
    return static_cast<host::DWORD>(value);
}

// Calls drawing function `ordinal` with `args` and the drawing instance H as the last argument.
template <host::WORD ordinal, class... Args>
host::DWORD CallDrawing(const DsplState& state, Args... args) {
    static_assert(((sizeof(Args) == 4) && ...), "every argument of a drawing function is 32 bits");
    using Function = host::DWORD(WINAPI*)(Args..., host::HANDLE);
    constexpr int slot = DrawingSlot(ordinal);
    return host::ProcAs<Function>(state.drawing[slot])(args..., state.drawingInstance);
}

// Calls a drawing function and answers whether it succeeded.
template <host::WORD ordinal, class... Args>
bool Draw(const DsplState& state, Args... args) {
    return DrawingSucceeded(CallDrawing<ordinal>(state, args...));
}

// The block handed to drawing function 1000.
struct DrawingCreationBlock {
    host::WORD xResolution;   // 0
    host::WORD valueV;        // 2: from the rendering-parameter record
    const void* renderData;   // 4: or null
    host::WORD paramSelector; // 8
    host::WORD flagA;         // 10
    host::LONG(WINAPI* dataOut)(host::DWORD, host::DWORD, host::DWORD, host::DWORD, DsplState*); // 12
    DsplState* state;           // 16: context for dataOut
    host::DWORD flagB;          // 20
    host::DWORD resolutionMode; // 24: 0 without the mode bit; 1 at 600 dpi, 2 otherwise
};
static_assert(offsetof(DrawingCreationBlock, valueV) == 2);
static_assert(offsetof(DrawingCreationBlock, renderData) == 4);
static_assert(offsetof(DrawingCreationBlock, paramSelector) == 8);
static_assert(offsetof(DrawingCreationBlock, flagA) == 10);
static_assert(offsetof(DrawingCreationBlock, dataOut) == 12);
static_assert(offsetof(DrawingCreationBlock, state) == 16);
static_assert(offsetof(DrawingCreationBlock, flagB) == 20);
static_assert(offsetof(DrawingCreationBlock, resolutionMode) == 24);
static_assert(sizeof(DrawingCreationBlock) == 28);

// The page-size block of drawing function 1100: width + g, height + g, band height.
struct DrawingPageSize {
    host::LONG width;
    host::LONG height;
    host::LONG bandHeight;
};
static_assert(sizeof(DrawingPageSize) == 12);

// The page query filled by drawing function 1103.
struct DrawingPageQuery {
    host::WORD q[4];
};
static_assert(sizeof(DrawingPageQuery) == 8);

// The pattern and bitmap descriptor of drawing functions 1406, 1701, 1702 and 1707: rows packed top row
// first, most significant bit leftmost.
struct BitmapDesc {
    const void* rows;
    host::LONG width;
    host::LONG height;
    host::WORD stride;
    host::BYTE bitsPerPixel; // 1, 4 or 8 with a palette (1700); 255 for 8-bit levels
    host::BYTE unused15;
};
static_assert(offsetof(BitmapDesc, width) == 4);
static_assert(offsetof(BitmapDesc, stride) == 12);
static_assert(offsetof(BitmapDesc, bitsPerPixel) == 14);

} // namespace dspl
