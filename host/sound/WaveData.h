// RIFF/WAVE data: checking a WAVE image and taking out its PCM samples.
//
// The images come from files, resources and memory the process does not control, so every size in
// them is checked against the bytes there are; a malformed image is refused with a reason, never read
// past its end.
#pragma once

#include "host/base/WinTypes.h"

#include <cstddef>
#include <vector>

namespace host::sound {

// The PCM formats that play: 8-bit unsigned or 16-bit signed little-endian samples, one or two
// channels, interleaved.
struct WaveSound {
    WORD channels = 0;
    DWORD samplesPerSecond = 0;
    WORD bitsPerSample = 0;
    std::vector<BYTE> samples; // whole frames only

    std::size_t FrameSize() const { return static_cast<std::size_t>(channels) * bitsPerSample / 8; }
    std::size_t FrameCount() const { return FrameSize() == 0 ? 0 : samples.size() / FrameSize(); }
};

enum class WaveStatus {
    Ok,
    NotRiff,   // no "RIFF" ... "WAVE" header
    Truncated, // the header, a chunk or the RIFF size reaches past the bytes there are
    NoFormat,  // no "fmt " chunk, or one shorter than 16 bytes
    NotPcm,    // a format other than PCM (1)
    BadFormat, // channels, bits, rate or block size that do not play or do not agree
    NoData,    // no "data" chunk
};

// Why an image was refused, for logs: "not a RIFF/WAVE image" ...
const char* WaveStatusText(WaveStatus status);

// Checks the image of `size` bytes and fills `sound` with its format and samples (a last partial frame
// is dropped). Chunks other than "fmt " and "data" are passed over; bytes after the RIFF size are not
// part of the image.
WaveStatus ParseWave(const BYTE* image, std::size_t size, WaveSound& sound);

// The size of a WAVE image in memory as its RIFF header gives it (8 + the RIFF size), reading its first
// 12 bytes; 0 when they are no RIFF/WAVE header.
std::size_t WaveImageSize(const BYTE* image);

} // namespace host::sound
