// Reading the host's source bitmaps and cutting rectangles of their rows into packed blocks.
#include "render/dspl/BitmapRows.h"

#include "host/base/GlobalMemory.h"
#include "render/drvkeys/LittleEndian.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace dspl {

// The values are listed in the member order of SourceBitmap, so reordering that struct means
// reordering this list. The pixel offset counts from byte 24: a 1024-byte palette puts the pixels
// at byte 1048. Nothing is checked here, so at least 24 readable bytes are required.
SourceBitmap ReadSourceBitmap(const void* bitmap) {
    const auto* bytes = static_cast<const host::BYTE*>(bitmap);
    const host::DWORD offset = drvkeys::ReadU32(bitmap, 16);
    return {drvkeys::ReadU16(bitmap, 0),  drvkeys::ReadU16(bitmap, 2),  drvkeys::ReadI32(bitmap, 4),
            drvkeys::ReadI32(bitmap, 8),  drvkeys::ReadI32(bitmap, 12), offset,
            drvkeys::ReadU32(bitmap, 20), bytes + kBitmapHeaderSize,    bytes + kBitmapHeaderSize + offset};
}

bool SourceBitmapFits(const void* bitmap, std::size_t size) {
    if (bitmap == nullptr || size < kBitmapHeaderSize)
        return false;
    const SourceBitmap b = ReadSourceBitmap(bitmap);
    // Negative values must go before the casts to unsigned below, where they would turn into huge
    // sizes.
    if (b.width < 0 || b.height < 0 || b.stride < 0)
        return false;
    const std::uint64_t available = size - kBitmapHeaderSize;
    // Run-length data is measured by its own size, as stride and height do not tell how long it
    // is. Size 0 means "no limit" to DecodeRunLength, so it is refused here, where a bound is the
    // whole point.
    if (b.RunLength())
        return b.runLengthSize != 0 && std::uint64_t{b.pixelOffset} + b.runLengthSize <= available;
    // The sum is made in 64 bits, where a 32-bit offset plus the product of two non-negative
    // 32-bit values cannot wrap.
    return std::uint64_t{b.pixelOffset} + std::uint64_t(b.stride) * std::uint64_t(b.height) <= available &&
           std::uint64_t(b.stride) >= PackedRowBytes(b.width, b.BitsPerPixel());
}

// Rounds up to whole bytes: 10 one-bit pixels take 2 bytes, 5 four-bit pixels take 3. The width
// must not be negative, as it is cast to an unsigned size.
std::size_t PackedRowBytes(host::LONG width, int bitsPerPixel) {
    const auto w = static_cast<std::size_t>(width);
    return bitsPerPixel == 1 ? (w + 7) / 8 : bitsPerPixel == 4 ? (w + 1) / 2 : w;
}

std::optional<std::size_t> BlockBytes(std::size_t rowBytes, host::LONG rows, std::size_t extra) {
    std::size_t bytes = 0;
    if (rows < 0 || __builtin_mul_overflow(rowBytes, static_cast<std::size_t>(rows), &bytes) ||
        __builtin_add_overflow(bytes, extra, &bytes))
        return std::nullopt;
    return bytes;
}

void GlobalBlockFree::operator()(void* block) const {
    host::GlobalFree(block);
}

// An empty request still asks for 1 byte, so that null means failure and nothing else. The zero
// fill is required, because CutRows and DecodeRunLength set pixels by OR-ing them in.
GlobalBlock AllocateGlobalBlock(std::size_t bytes) {
    return GlobalBlock(static_cast<host::BYTE*>(
        host::GlobalAlloc(host::GMEM_FIXED | host::GMEM_ZEROINIT, bytes == 0 ? 1 : bytes)));
}

// `rows` already points at the first row wanted, so only a column is given. The caller must keep
// x0 non-negative and the rectangle inside the source, since neither is checked here.
GlobalBlock CutRows(const host::BYTE* rows, std::size_t stride, host::LONG x0, host::LONG width,
                    host::LONG height, int bitsPerPixel, std::size_t extra) {
    const std::size_t rowBytes = PackedRowBytes(width, bitsPerPixel);
    const auto bytes = BlockBytes(rowBytes, height, extra);
    if (!bytes)
        return nullptr;
    GlobalBlock block = AllocateGlobalBlock(*bytes);
    if (!block)
        return block;
    const auto x = static_cast<std::size_t>(x0);
    for (host::LONG y = 0; y < height; ++y) {
        const host::BYTE* source = rows + stride * static_cast<std::size_t>(y);
        host::BYTE* out = block.get() + rowBytes * static_cast<std::size_t>(y);
        // Off a byte boundary the pixels shift position within their bytes and are moved singly.
        // With x = 3, the first pixel is read from source bit 4 and written as 0x80.
        if (bitsPerPixel == 1 && x % 8 != 0) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(width); ++i) {
                const std::size_t bit = x + i;
                if ((source[bit / 8] >> (7 - bit % 8)) & 1)
                    out[i / 8] |= static_cast<host::BYTE>(0x80 >> (i % 8));
            }
        } else if (bitsPerPixel == 4 && x % 2 != 0) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(width); ++i) {
                const std::size_t pixel = x + i;
                // Even pixels sit in the high nibble. With x = 1, the first pixel comes from the
                // low nibble of byte 0 and lands in the high nibble of the output.
                const host::BYTE nibble = pixel % 2 == 0 ? source[pixel / 2] >> 4 : source[pixel / 2] & 0x0F;
                out[i / 2] |= static_cast<host::BYTE>(i % 2 == 0 ? nibble << 4 : nibble);
            }
        } else {
            // The first byte of pixel x (at a byte boundary here), without multiplying x up: a column
            // beyond 2^29 would wrap in 32 bits.
            const std::size_t first = bitsPerPixel == 1 ? x / 8 : bitsPerPixel == 4 ? x / 2 : x;
            std::memcpy(out, source + first, rowBytes);
        }
    }
    return block;
}

// Kind 1 packs two pixels per byte before rounding: width 9 gives 5 bytes, hence 8; one byte per
// pixel gives 12.
std::size_t DecodedStride(const SourceBitmap& bitmap) {
    const auto w = static_cast<std::size_t>(bitmap.width);
    return bitmap.kind == 1 ? ((w + 1) / 2 + 3) / 4 * 4 : (w + 3) / 4 * 4;
}

GlobalBlock DecodeRunLength(const SourceBitmap& bitmap) {
    const std::size_t stride = DecodedStride(bitmap);
    const auto bytes = BlockBytes(stride, bitmap.height);
    if (!bytes)
        return nullptr;
    const auto height = static_cast<std::size_t>(bitmap.height);
    GlobalBlock block = AllocateGlobalBlock(*bytes);
    if (!block)
        return block;
    const bool fourBit = bitmap.kind == 1;
    const std::size_t limit =
        bitmap.runLengthSize == 0 ? std::numeric_limits<std::size_t>::max() : bitmap.runLengthSize;
    const host::BYTE* data = bitmap.pixels;
    std::size_t at = 0;
    std::size_t x = 0;
    std::size_t line = 0; // from the bottom row
    const auto width = static_cast<std::size_t>(bitmap.width);
    const auto put = [&](host::BYTE value) {
        if (x < width && line < height) {
            host::BYTE* row = block.get() + stride * (height - 1 - line);
            if (fourBit)
                row[x / 2] |= static_cast<host::BYTE>(x % 2 == 0 ? value << 4 : value & 0x0F);
            else
                row[x] = value;
        }
        ++x;
    };
    while (line < height && at + 2 <= limit) {
        const host::BYTE count = data[at];
        const host::BYTE value = data[at + 1];
        at += 2;
        if (count > 0) {
            // A four-bit run alternates the two nibbles of its value: count 5 with 0x4A gives 4,
            // A, 4, A, 4.
            for (unsigned i = 0; i < count; ++i)
                put(fourBit ? static_cast<host::BYTE>(i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++line;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta: right, down
            if (at + 2 > limit)
                break;
            // The move is relative to the current position, and the pixels skipped keep the
            // block's 0.
            x += data[at];
            line += data[at + 1];
            at += 2;
        } else { // absolute run of `value` pixels, padded to an even number of bytes
            // Five four-bit pixels take 3 bytes, padded to 4. `at` has to move by the padded size,
            // or the next code would be read from the padding byte.
            const std::size_t bytes = fourBit ? (value + 1u) / 2 : value;
            const std::size_t padded = (bytes + 1) / 2 * 2;
            for (unsigned i = 0; i < value && at + (fourBit ? i / 2 : i) < limit; ++i) {
                const host::BYTE byte = data[at + (fourBit ? i / 2 : i)];
                put(fourBit ? static_cast<host::BYTE>(i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
            }
            at += padded;
        }
    }
    // Data that ends early still gives a block, with the pixels not reached left 0.
    return block;
}

} // namespace dspl
