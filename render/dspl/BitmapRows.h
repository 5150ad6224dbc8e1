// The host's source bitmaps (and masks) for bitmap transfers, and cutting a rectangle of their rows into
// a packed block for the drawing module.
//
// Layout: u16 kind (0 one bit, 1 four-bit indices, 2 eight-bit indices, 3 eight-bit levels); u16
// compression (2 four-bit run-length with kind 1, 1 eight-bit run-length with kind 2); i32 width; i32
// height; i32 row stride; u32 pixel offset from byte 24 (also the palette's size in bytes); u32 size of the
// run-length data (0 not limited); from byte 24 the palette (blue, green, red, fourth byte), then the rows.
#pragma once

#include "render/DsplState.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace dspl {

inline constexpr std::size_t kBitmapHeaderSize = 24;

struct SourceBitmap {
    host::WORD kind;
    host::WORD compression;
    host::LONG width;
    host::LONG height;
    host::LONG stride;
    host::DWORD pixelOffset;
    host::DWORD runLengthSize;
    const host::BYTE* palette; // byte 24
    const host::BYTE* pixels;  // byte 24 + pixelOffset

    bool RunLength() const { return (kind == 1 && compression == 2) || (kind == 2 && compression == 1); }
    std::size_t PaletteEntries() const { return pixelOffset / 4; }
    // The bits each pixel takes: 1, 4 or 8 (kind 3 and unknown kinds 8).
    int BitsPerPixel() const { return kind == 0 ? 1 : kind == 1 ? 4 : 8; }
};

SourceBitmap ReadSourceBitmap(const void* bitmap);

// Whether `size` bytes hold the bitmap its header describes: the palette and every row, or the run-length
// data, which must then have a size. The host uses it to refuse bitmaps shorter than their header.
bool SourceBitmapFits(const void* bitmap, std::size_t size);

// Bytes of a packed row of `width` pixels of `bitsPerPixel`.
std::size_t PackedRowBytes(host::LONG width, int bitsPerPixel);

// rowBytes x rows + extra, or nullopt when that does not fit in a size_t (a 32-bit module's bitmap of
// 65536 x 65536 would otherwise wrap to a block of a few bytes).
std::optional<std::size_t> BlockBytes(std::size_t rowBytes, host::LONG rows, std::size_t extra = 0);

struct GlobalBlockFree {
    void operator()(void* block) const;
};
using GlobalBlock = std::unique_ptr<host::BYTE, GlobalBlockFree>;
GlobalBlock AllocateGlobalBlock(std::size_t bytes);

// Cuts `width` x `height` pixels from column x0 of rows that start at `rows` with `stride` bytes apart
// into a block of packed rows (pixel x0 leftmost, bytes beyond the last pixel 0), with `extra` zero bytes
// after them; null when the block's size does not fit or it cannot be allocated.
GlobalBlock CutRows(const host::BYTE* rows, std::size_t stride, host::LONG x0, host::LONG width,
                    host::LONG height, int bitsPerPixel, std::size_t extra = 0);

// The stride of rows decoded from run-length data: 4-byte aligned.
std::size_t DecodedStride(const SourceBitmap& bitmap);

// Decodes the bitmap's run-length data (bottom row first) into a zero-filled block of
// DecodedStride x height bytes, top row first; reads no further than its size; null when that size does
// not fit or the block cannot be allocated.
GlobalBlock DecodeRunLength(const SourceBitmap& bitmap);

} // namespace dspl
