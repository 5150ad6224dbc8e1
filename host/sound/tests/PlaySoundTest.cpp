// Tests of PlaySoundA: replacing and purging sounds, synchronous ones, defaults, resource sounds.
#include "host/sound/Sound.h"

#include "WaveImages.h"
#include "host/base/Paths.h"
#include "host/base/module/Module.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using host::MAKEINTRESOURCEA;
using host::PlaySoundA;
using namespace soundtest;
using ::testing::ElementsAre;

// The flags the status window plays its sounds with.
constexpr host::DWORD kStatusSoundFlags =
    host::SND_RESOURCE | host::SND_ASYNC | host::SND_NODEFAULT | host::SND_NOWAIT;
// SND_RESOURCE (0x40004), SND_ASYNC (1), SND_NODEFAULT (2) and SND_NOWAIT (0x2000) combine to
// 0x42007, so a changed constant stops the build here.
static_assert(kStatusSoundFlags == 0x42007);

// A minute of silence at 8000 Hz: still playing whatever the test does next.
const Bytes kLongSound = Wave({}, 8000 * 60);
// The end of the play line for kLongSound: the default Format is mono, 8 bits and 8000 Hz, and 60
// seconds of it are 480000 frames. Change both together.
const char* const kLongLine = "async 1ch 8bit 8000Hz 480000 frames on silent";

// Tests judge PlaySoundA by its return value and by the lines it leaves in a log under the test's
// own root. TearDown runs before the members are destroyed, so its stop call still finds the root
// and the environment in place.
class PlaySoundTest : public ::testing::Test {
protected:
    // The log and the device must be set before a test's first PlaySoundA call. With the device
    // "none" the play lines end in "on silent".
    void SetUp() override {
        log_ = root_.path() + "/sound.log";
        environment_.Set("ORB_SOUND_LOG", log_.c_str());
        environment_.Set("ORB_SOUND_DEVICE", "none");
        WriteFile("C:\\long.wav", kLongSound);
    }
    // Whatever a case left playing stops before the next one, which shares the process.
    void TearDown() override { PlaySoundA(nullptr, nullptr, 0); }

    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper alone,
    // and the calling test runs on, marked as failed.
    static void WriteFile(const char* windowsPath, const Bytes& bytes) {
        std::ofstream out(host::ResolvePath(windowsPath), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << windowsPath;
    }

    // Reads the whole log afresh at each call. A log that does not exist yet, or was just removed,
    // gives an empty list and no failure.
    std::vector<std::string> Log() const {
        std::ifstream in(log_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The play lines alone: whether a short sound was still playing when the next came is up to the clock.
    std::vector<std::string> Plays() const {
        std::vector<std::string> plays;
        for (const std::string& line : Log())
            if (line.starts_with("play "))
                plays.push_back(line);
        return plays;
    }

    // Waits until the log has `count` lines (another thread writes them).
    void WaitForLogLines(std::size_t count) const {
        // Gives up after 6000 waits of 10 ms, about a minute.
        for (int i = 0; i < 6000 && Log().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A failure returns from this helper but not from the test, so a caller with a running
        // thread still reaches its join.
        ASSERT_GE(Log().size(), count) << "the log never got its lines";
    }

    // The caller releases the module with FreeLibrary. The check is an EXPECT because ASSERT
    // macros cannot be used in a function that returns a value.
    static host::HMODULE LoadTestSounds() {
        host::HMODULE module = host::LoadLibraryA(ORB_TEST_SOUNDS);
        EXPECT_NE(module, nullptr) << ORB_TEST_SOUNDS;
        return module;
    }

    orbtest::TempRoot root_;
    orbtest::ScopedEnvironment environment_;
    std::string log_;
};

TEST_F(PlaySoundTest, ANewSoundReplacesThePlayingOneAndPurgeStopsIt) {
    EXPECT_TRUE(PlaySoundA("C:\\long.wav", nullptr, host::SND_FILENAME | host::SND_ASYNC));
    // SND_MEMORY takes the image's address in the name parameter, with no length beside it. An
    // asynchronous sound may need the bytes after the call returns, which a constant at namespace
    // scope allows.
    EXPECT_TRUE(PlaySoundA(reinterpret_cast<const char*>(kLongSound.data()), nullptr,
                           host::SND_MEMORY | host::SND_ASYNC));
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, host::SND_PURGE));
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, host::SND_PURGE)); // nothing is left to stop
    // A replaced sound logs its "stopped" line before the new "play" line, while a purge logs
    // "stop all" first and then what it stopped. The second purge adds just "stop all".
    EXPECT_THAT(Log(), ElementsAre(std::string("play file C:\\long.wav ") + kLongLine,
                                   "stopped file C:\\long.wav", std::string("play memory ") + kLongLine,
                                   "stop all", "stopped memory", "stop all"));
}

TEST_F(PlaySoundTest, PurgeWithANameStopsOnlyThatSound) {
    ASSERT_TRUE(PlaySoundA("C:\\long.wav", nullptr, host::SND_FILENAME | host::SND_ASYNC));
    // Purging a name that is not playing still succeeds. It logs the request with no "stopped"
    // line after it, which shows that long.wav plays on.
    EXPECT_TRUE(PlaySoundA("C:\\other.wav", nullptr, host::SND_FILENAME | host::SND_PURGE));
    EXPECT_TRUE(PlaySoundA("C:\\long.wav", nullptr, host::SND_FILENAME | host::SND_PURGE));
    EXPECT_THAT(Log(),
                ElementsAre(std::string("play file C:\\long.wav ") + kLongLine, "purge file C:\\other.wav",
                            "purge file C:\\long.wav", "stopped file C:\\long.wav"));
}

TEST_F(PlaySoundTest, ASynchronousSoundHasEndedWhenItReturns) {
    // 80 frames at 8000 Hz last 10 ms, so the test can afford to wait for the end.
    const Bytes tick = Wave({.channels = 2, .bits = 16}, 80);
    EXPECT_TRUE(
        PlaySoundA(reinterpret_cast<const char*>(tick.data()), nullptr, host::SND_MEMORY | host::SND_SYNC));
    // A null name with no flags stops everything, as SND_PURGE does. Had the sound still been
    // playing, "stopped memory" would follow "stop all" in the log.
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
    // Nothing was cut short by the stop.
    EXPECT_THAT(Log(), ElementsAre("play memory sync 2ch 16bit 8000Hz 80 frames on silent", "stop all"));
}

TEST_F(PlaySoundTest, ASynchronousSoundStopsWhenAnotherThreadStopsIt) {
    host::BOOL played = host::FALSE;
    // The synchronous call blocks its own thread for up to a minute. The name differs in case from
    // the file written in SetUp: it is still found, and the log keeps the caller's spelling.
    std::thread player(
        [&] { played = PlaySoundA("c:\\LONG.WAV", nullptr, host::SND_FILENAME | host::SND_SYNC); });
    // The purge must come after the sound has started. Sent too early, it would find nothing to
    // stop and the player would run its full minute.
    WaitForLogLines(1);
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, host::SND_PURGE));
    // The join comes before `played` is read, since the other thread writes it.
    player.join();
    // Being stopped early is no failure: the synchronous call still returns TRUE.
    EXPECT_TRUE(played);
    EXPECT_THAT(Log(), ElementsAre("play file c:\\LONG.WAV sync 1ch 8bit 8000Hz 480000 frames on silent",
                                   "stop all", "stopped file c:\\LONG.WAV"));
}

TEST_F(PlaySoundTest, WhatCannotPlayGivesTheDefaultSoundOrNothing) {
    host::HMODULE sounds = LoadTestSounds();
    // A good header in front of more than any sound needs (a sparse file: it takes no room).
    WriteFile("C:\\huge.wav", Wave({}, 4));
    // The header describes a complete image of 48 bytes, so it is the length of the file that gets
    // it rejected as truncated.
    std::filesystem::resize_file(host::ResolvePath("C:\\huge.wav"), 65 * 1024 * 1024);
    const std::string broken = "rejected resource 2 of SOUNDTEST.DLL: truncated";
    // With SND_NODEFAULT a sound that cannot play returns FALSE and logs just the reason. Without
    // it the reason is followed by the default sound, 1653 frames at 11025 Hz or about 150 ms, and
    // the result is TRUE.
    struct Case {
        const char* name;
        host::DWORD flags;
        host::BOOL result;
        // The exact lines expected, in order. Must not be empty, as the first one labels the case
        // in failure messages.
        std::vector<std::string> log;
    } cases[] = {
        {"C:\\none.wav",
         host::SND_FILENAME | host::SND_NODEFAULT,
         host::FALSE,
         {"missing file C:\\none.wav"}},
        {"C:\\huge.wav",
         host::SND_FILENAME | host::SND_NODEFAULT,
         host::FALSE,
         {"rejected file C:\\huge.wav: truncated"}},
        {"C:\\", host::SND_FILENAME | host::SND_NODEFAULT, host::FALSE, {"missing file C:\\"}}, // a directory
        {MAKEINTRESOURCEA(99), kStatusSoundFlags, host::FALSE, {"missing resource 99 of SOUNDTEST.DLL"}},
        {MAKEINTRESOURCEA(2), kStatusSoundFlags, host::FALSE, {broken}},
        {MAKEINTRESOURCEA(99),
         host::SND_RESOURCE | host::SND_ASYNC,
         host::TRUE,
         {"missing resource 99 of SOUNDTEST.DLL",
          "play default async 1ch 8bit 11025Hz 1653 frames on silent"}},
        {MAKEINTRESOURCEA(2),
         host::SND_RESOURCE | host::SND_ASYNC,
         host::TRUE,
         {broken, "play default async 1ch 8bit 11025Hz 1653 frames on silent"}},
    };
    for (const Case& c : cases) {
        PlaySoundA(nullptr, nullptr, host::SND_PURGE); // the default sound of the case before
        // Removed after the purge, so that the lines the purge writes do not count towards this
        // case.
        std::remove(log_.c_str());
        EXPECT_EQ(PlaySoundA(c.name, sounds, c.flags), c.result) << c.log.front();
        EXPECT_EQ(Log(), c.log);
    }
    host::FreeLibrary(sounds);
}

TEST_F(PlaySoundTest, ASoundThatCannotPlayLeavesThePlayingOne) {
    ASSERT_TRUE(PlaySoundA("C:\\long.wav", nullptr, host::SND_FILENAME | host::SND_ASYNC));
    // Twelve bytes, as long as a RIFF header with its form, so the image is refused for its
    // content and not as truncated.
    const Bytes text = {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e', '!', '!'};
    EXPECT_FALSE(PlaySoundA(reinterpret_cast<const char*>(text.data()), nullptr,
                            host::SND_MEMORY | host::SND_ASYNC | host::SND_NODEFAULT));
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
    // No "stopped" line stands between the rejection and "stop all": the long sound was still
    // playing when the last call came.
    EXPECT_THAT(Log(), ElementsAre(std::string("play file C:\\long.wav ") + kLongLine,
                                   "rejected memory: not a RIFF/WAVE image", "stop all",
                                   "stopped file C:\\long.wav"));
}

TEST_F(PlaySoundTest, ResourcesComeFromTheModuleOrTheProgram) {
    host::HMODULE sounds = LoadTestSounds();
    // A resource can be given by number, by name or as "#1", and the log shows it in the form the
    // caller used. The sounds last 5 ms each, so the test compares Plays() and leaves out
    // "stopped" lines that depend on timing.
    EXPECT_TRUE(PlaySoundA(MAKEINTRESOURCEA(1), sounds, kStatusSoundFlags));
    EXPECT_TRUE(PlaySoundA("chime", sounds, kStatusSoundFlags));
    // With a null module the resource is looked up in the running program, so the test executable
    // needs a resource 1 of its own.
    EXPECT_TRUE(PlaySoundA("#1", nullptr, kStatusSoundFlags));
    EXPECT_THAT(
        Plays(),
        ElementsAre("play resource 1 of SOUNDTEST.DLL async 1ch 8bit 8000Hz 40 frames on silent",
                    "play resource \"chime\" of SOUNDTEST.DLL async 1ch 8bit 8000Hz 40 frames on silent",
                    "play resource \"#1\" of program async 1ch 8bit 8000Hz 40 frames on silent"));
    host::FreeLibrary(sounds);
}

TEST_F(PlaySoundTest, AnAlsaDeviceThatIsNotThereLeavesTheSoundSilent) {
    // Replaces the "none" from SetUp before the first sound of this test.
    environment_.Set("ORB_SOUND_DEVICE", "orb_no_such_device");
    host::HMODULE sounds = LoadTestSounds();
    EXPECT_TRUE(PlaySoundA(MAKEINTRESOURCEA(1), sounds, kStatusSoundFlags));
    // The result and the log are the same as with the device "none": a device that cannot be
    // opened neither fails the call nor adds a line.
    EXPECT_THAT(Log(),
                ElementsAre("play resource 1 of SOUNDTEST.DLL async 1ch 8bit 8000Hz 40 frames on silent"));
    host::FreeLibrary(sounds);
}

} // namespace
