// Tests of WAVE images: checks before playing, formats and samples taken as they stand, every truncation.
#include "host/sound/WaveData.h"

#include "WaveImages.h"

#include <gtest/gtest.h>

namespace {

using host::sound::ParseWave;
using host::sound::WaveSound;
using host::sound::WaveStatus;
using namespace soundtest;

// One image and what ParseWave must make of it. The name appears in failure messages, and `frames`
// stays 0 for images that are refused.
struct WaveCase {
    const char* name;
    Bytes image;
    WaveStatus status;
    std::size_t frames = 0; // for Ok
};

// Cuts bytes off the end and leaves the sizes in the headers as they were. `count` must not exceed
// the image's size, or the subtraction wraps around.
Bytes Without(Bytes image, std::size_t count) {
    image.resize(image.size() - count);
    return image;
}

// Appends the text without its terminating zero and without touching the RIFF size. On an empty
// image it gives plain text.
Bytes WithTail(Bytes image, const char* tail) {
    for (const char* c = tail; *c != '\0'; ++c)
        image.push_back(static_cast<host::BYTE>(*c));
    return image;
}

// A frame is 2 channels of 2 bytes, so 4 bytes.
const Format kStereo16 = {.channels = 2, .rate = 44100, .bits = 16};

// Grouped by expected status, with the image changed in the field the case is about. A partial
// frame is dropped: 4 * 3 + 3 = 15 bytes at 4 per frame give 3 frames. The data size 0xFFFFFFF0
// lies so near the 32-bit limit that adding an offset to it in 32 bits would wrap and seem to fit.
// The float and ADPCM cases also have unusual sample widths, yet expect NotPcm: the format tag
// decides first.
std::vector<WaveCase> Cases() {
    return {
        {"8-bit mono", Wave({}, 10), WaveStatus::Ok, 10},
        {"16-bit stereo", Wave(kStereo16, 6), WaveStatus::Ok, 6},
        {"8-bit stereo at 11025", Wave({.channels = 2, .rate = 11025}, 3), WaveStatus::Ok, 3},
        {"other chunks, one of odd size, are passed over",
         Riff({Chunk("LIST", Samples(5)), FormatChunk({}), Chunk("fact", Samples(4)),
               Chunk("data", Samples(9))}),
         WaveStatus::Ok, 9},
        {"data before format", Riff({Chunk("data", Samples(4)), FormatChunk({})}), WaveStatus::Ok, 4},
        {"a longer format chunk", Riff({FormatChunk({}, 18), Chunk("data", Samples(4))}), WaveStatus::Ok, 4},
        {"a last partial frame is dropped", Riff({FormatChunk(kStereo16), Chunk("data", Samples(4 * 3 + 3))}),
         WaveStatus::Ok, 3},
        {"bytes after the RIFF size are no part of it", WithTail(Wave({}, 4), "junk"), WaveStatus::Ok, 4},
        {"no data at all", Riff({FormatChunk({}), Chunk("data", {})}), WaveStatus::Ok, 0},

        {"empty", {}, WaveStatus::Truncated},
        {"three bytes", Bytes{'R', 'I', 'F'}, WaveStatus::Truncated},
        {"RIFF without its form", Without(Wave({}, 4), Wave({}, 4).size() - 8), WaveStatus::Truncated},
        {"RIFF size past the end", Without(Wave({}, 4), 1), WaveStatus::Truncated},
        {"data size past the RIFF end", Riff({FormatChunk({}), Chunk("data", Samples(4), 0xFFFFFFF0)}),
         WaveStatus::Truncated},
        {"format size past the RIFF end", Riff({Chunk("fmt ", Samples(4), 40)}), WaveStatus::Truncated},

        {"RIFX",
         [] {
             // Riff() has no parameter for the outer id, so its last letter is changed in the
             // finished image.
             Bytes b = Wave({}, 4);
             b[3] = 'X';
             return b;
         }(),
         WaveStatus::NotRiff},
        {"an AVI", Riff({FormatChunk({}), Chunk("data", Samples(4))}, -1, "AVI "), WaveStatus::NotRiff},
        {"RIFF size below the form", Riff({}, 2), WaveStatus::NotRiff},
        {"text", WithTail({}, "hello, world"), WaveStatus::NotRiff},

        {"no format chunk", Riff({Chunk("data", Samples(4))}), WaveStatus::NoFormat},
        {"a format chunk of 14 bytes", Riff({FormatChunk({}, 14), Chunk("data", Samples(4))}),
         WaveStatus::NoFormat},
        {"float samples", Wave({.tag = 3, .bits = 32}, 2), WaveStatus::NotPcm},
        {"ADPCM", Wave({.tag = 2, .bits = 4}, 2), WaveStatus::NotPcm},
        {"three channels", Wave({.channels = 3}, 2), WaveStatus::BadFormat},
        {"no channels", Wave({.channels = 0}, 2), WaveStatus::BadFormat},
        {"24-bit samples", Wave({.bits = 24}, 2), WaveStatus::BadFormat},
        {"rate 0", Wave({.rate = 0}, 2), WaveStatus::BadFormat},
        {"rate past every device", Wave({.rate = 1000000}, 2), WaveStatus::BadFormat},
        {"block size that disagrees", Wave({.bits = 16, .blockAlign = 1}, 2), WaveStatus::BadFormat},
        {"no data chunk", Riff({FormatChunk({})}), WaveStatus::NoData},
    };
}

TEST(WaveDataTest, ImagesAreCheckedBeforeTheyPlay) {
    for (const WaveCase& c : Cases()) {
        // A new object for each case, so that samples kept from an earlier one cannot hide or
        // cause a failure.
        WaveSound sound;
        EXPECT_EQ(ParseWave(c.image.data(), c.image.size(), sound), c.status) << c.name;
        if (c.status == WaveStatus::Ok) {
            EXPECT_EQ(sound.FrameCount(), c.frames) << c.name;
            // Whole frames alone are kept: the case with 15 data bytes must leave 12.
            EXPECT_EQ(sound.samples.size(), c.frames * sound.FrameSize()) << c.name;
        } else {
            // A refused image must leave no samples behind, whatever the reason.
            EXPECT_TRUE(sound.samples.empty()) << c.name;
        }
    }
}

TEST(WaveDataTest, FormatAndSamplesAreTakenAsTheyStand) {
    const Bytes image = Wave(kStereo16, 5);
    WaveSound sound;
    ASSERT_EQ(ParseWave(image.data(), image.size(), sound), WaveStatus::Ok);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.samplesPerSecond, 44100u);
    EXPECT_EQ(sound.bitsPerSample, 16);
    // The 20 data bytes come out unchanged and in order, with no header or pad byte among them.
    EXPECT_EQ(sound.samples, Samples(5 * 4));
}

TEST(WaveDataTest, EveryCutOfAGoodImageIsTruncated) {
    // 12 bytes of RIFF header, 12 for LIST with its pad byte, 24 for the format and 48 for the
    // data make 96.
    const Bytes image = Riff({Chunk("LIST", Samples(3)), FormatChunk(kStereo16), Chunk("data", Samples(40))});
    // Stops one short of the full image, which is good. The RIFF size always points past the cut,
    // so even a cut between chunks, such as 48 bytes with the format complete and no data, is
    // Truncated and not NoData.
    for (std::size_t size = 0; size < image.size(); ++size) {
        // A copy of exactly `size` bytes, so that a read past it is caught by the sanitizers.
        const Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size));
        WaveSound sound;
        EXPECT_EQ(ParseWave(cut.data(), cut.size(), sound), WaveStatus::Truncated) << size << " bytes";
    }
}

TEST(WaveDataTest, MemoryImagesAreSizedByTheirHeader) {
    // Seven data bytes get a pad byte, so the image has 52 bytes and the tail makes 56.
    const Bytes image = WithTail(Wave({}, 7), "more");
    // The function gets an address and no length. It must answer 52, the RIFF size of 44 plus the
    // 8 bytes before it, and leave out the tail.
    EXPECT_EQ(host::sound::WaveImageSize(image.data()), image.size() - 4);
    const Bytes text = WithTail({}, "not a sound!");
    // Zero says that the memory holds no WAVE image. The text has 12 bytes, enough for reading a
    // RIFF header and form without passing its end.
    EXPECT_EQ(host::sound::WaveImageSize(text.data()), 0u);
}

} // namespace
