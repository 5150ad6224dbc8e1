// Checking a RIFF/WAVE image and taking out its format and PCM samples.
#include "host/sound/WaveData.h"

#include <cstdint>
#include <cstring>

namespace host::sound {

namespace {

constexpr std::size_t kRiffHeaderSize = 12; // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeaderSize = 8; // id, size
// The fields read from the format chunk end at offset 16; a longer chunk is accepted and its extra
// bytes are ignored.
constexpr std::size_t kPcmFormatSize = 16;
constexpr WORD kWaveFormatPcm = 1;
// Above every rate a sound card or ALSA's resampler takes.
constexpr DWORD kHighestRate = 384000;

// Copies the bytes because a field may lie at an unaligned address. The value takes the host's
// byte order, so it matches the file's little-endian fields on a little-endian host.
std::uint16_t U16(const BYTE* p) {
    std::uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::uint32_t U32(const BYTE* p) {
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

bool IsId(const BYTE* p, const char (&id)[5]) {
    return std::memcmp(p, id, 4) == 0;
}

struct PcmFormat {
    WORD tag = 0;
    WORD channels = 0;
    DWORD rate = 0;
    WORD blockAlign = 0;
    WORD bits = 0;
};

// The block size must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4. Passing
// also means the frame size is not zero, which ParseWave relies on when it divides by it.
bool PlaysAsIs(const PcmFormat& format) {
    const bool channelsPlay = format.channels == 1 || format.channels == 2;
    const bool bitsPlay = format.bits == 8 || format.bits == 16;
    const bool ratePlays = format.rate > 0 && format.rate <= kHighestRate;
    return channelsPlay && bitsPlay && ratePlays && format.blockAlign == format.channels * format.bits / 8;
}

} // namespace

const char* WaveStatusText(WaveStatus status) {
    switch (status) {
    case WaveStatus::Ok:
        return "a PCM WAVE image";
    case WaveStatus::NotRiff:
        return "not a RIFF/WAVE image";
    case WaveStatus::Truncated:
        return "truncated";
    case WaveStatus::NoFormat:
        return "no format chunk";
    case WaveStatus::NotPcm:
        return "not PCM";
    case WaveStatus::BadFormat:
        return "a PCM format that does not play";
    case WaveStatus::NoData:
        return "no data chunk";
    }
    return "unknown";
}

// No length is passed in, so the caller must vouch for 12 readable bytes. The size is the header's
// own claim and can be as low as 8, which ParseWave then refuses.
std::size_t WaveImageSize(const BYTE* image) {
    if (image == nullptr || !IsId(image, "RIFF") || !IsId(image + 8, "WAVE"))
        return 0;
    return kChunkHeaderSize + static_cast<std::size_t>(U32(image + 4));
}

WaveStatus ParseWave(const BYTE* image, std::size_t size, WaveSound& sound) {
    // Cleared first, so a refused image leaves no samples of an earlier sound behind.
    sound = WaveSound();
    if (image == nullptr || size < 4)
        return WaveStatus::Truncated;
    if (!IsId(image, "RIFF"))
        return WaveStatus::NotRiff;
    if (size < kRiffHeaderSize)
        return WaveStatus::Truncated;
    if (!IsId(image + 8, "WAVE"))
        return WaveStatus::NotRiff;
    // Summed in 64 bits: a RIFF size of 0xFFFFFFFF would wrap to 7 in 32 bits and pass the check
    // below.
    const std::uint64_t end = kChunkHeaderSize + static_cast<std::uint64_t>(U32(image + 4));
    if (end > size)
        return WaveStatus::Truncated;
    if (end < kRiffHeaderSize)
        return WaveStatus::NotRiff;

    bool haveFormat = false;
    PcmFormat format;
    const BYTE* data = nullptr;
    std::size_t dataSize = 0;
    // A partial chunk header after the last chunk is padding, not a chunk.
    for (std::uint64_t at = kRiffHeaderSize; at + kChunkHeaderSize <= end;) {
        const BYTE* chunk = image + at;
        const std::uint64_t body = at + kChunkHeaderSize;
        const std::uint64_t chunkSize = U32(chunk + 4);
        // The loop condition keeps body at or below end, so this subtraction cannot wrap.
        if (chunkSize > end - body)
            return WaveStatus::Truncated;
        // The first chunk of each kind counts; later duplicates are skipped.
        if (IsId(chunk, "fmt ") && !haveFormat) {
            if (chunkSize < kPcmFormatSize)
                return WaveStatus::NoFormat;
            const BYTE* f = image + body;
            format = {U16(f), U16(f + 2), U32(f + 4), U16(f + 12), U16(f + 14)};
            haveFormat = true;
        } else if (IsId(chunk, "data") && data == nullptr) {
            data = image + body;
            dataSize = static_cast<std::size_t>(chunkSize);
        }
        // A 5-byte body at 20 puts the next header at 26. This may step one past end, which just
        // ends the loop.
        at = body + chunkSize + (chunkSize & 1); // chunks start on even offsets
    }
    // Judged after the walk, so the chunks may come in either order.
    if (!haveFormat)
        return WaveStatus::NoFormat;
    if (format.tag != kWaveFormatPcm)
        return WaveStatus::NotPcm;
    if (!PlaysAsIs(format))
        return WaveStatus::BadFormat;
    if (data == nullptr)
        return WaveStatus::NoData;

    sound.channels = format.channels;
    sound.samplesPerSecond = format.rate;
    sound.bitsPerSample = format.bits;
    // With 4-byte frames, 10 bytes keep 8. An empty data chunk gives Ok with no frames.
    const std::size_t whole = dataSize - dataSize % sound.FrameSize();
    sound.samples.assign(data, data + whole);
    return WaveStatus::Ok;
}

} // namespace host::sound
