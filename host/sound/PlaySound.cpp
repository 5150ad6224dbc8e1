// PlaySoundA: the process's one sound from a file, resource or memory, started, replaced and stopped.
#include "host/sound/Sound.h"

#include "host/base/Paths.h"
#include "host/base/module/Module.h"
#include "host/base/module/Resource.h"
#include "host/sound/DefaultSound.h"
#include "host/sound/Playback.h"
#include "host/sound/SoundLog.h"
#include "host/sound/SoundOutput.h"
#include "host/sound/WaveData.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host {

namespace {

using sound::LogSoundEvent;
using sound::WaveSound;
using sound::WaveStatus;

// A file larger than this is no status sound; it is refused before it is read.
constexpr std::uintmax_t kLargestSoundFile = 64 * 1024 * 1024;
constexpr std::size_t kRiffHeaderSize = 12;

// The sound of the process: the one PlaySoundA started last, playing or ended.
struct CurrentSound {
    std::mutex mutex;
    std::shared_ptr<sound::Playback> playback;
    std::string source;

    ~CurrentSound() {
        if (playback)
            playback->Stop();
    }
};

CurrentSound& Current() {
    static CurrentSound current;
    return current;
}

// Stops the current sound, under the lock, telling the log when it was cut short.
void StopCurrent(CurrentSound& current) {
    if (!current.playback)
        return;
    if (current.playback->Stop())
        LogSoundEvent("stopped " + current.source);
    current.playback.reset();
    current.source.clear();
}

bool IsResource(DWORD flags) {
    return (flags & SND_RESOURCE) == SND_RESOURCE;
}

bool IsMemory(DWORD flags) {
    return !IsResource(flags) && (flags & SND_MEMORY) != 0;
}

std::string ModuleLabel(HMODULE module) {
    if (module == nullptr)
        return "program";
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    if (length == 0)
        return "no module";
    const std::string file(path, length);
    const auto slash = file.find_last_of("/\\");
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

std::string Describe(LPCSTR name, HMODULE module, DWORD flags) {
    if (IsResource(flags)) {
        const std::string id = IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<ULONG_PTR>(name))
                                                    : "\"" + std::string(name) + "\"";
        return "resource " + id + " of " + ModuleLabel(module);
    }
    if (IsMemory(flags))
        return "memory";
    return "file " + std::string(name);
}

// The bytes of a sound's image: in place (a resource, memory) or read from its file.
struct SoundImage {
    const BYTE* bytes = nullptr;
    std::size_t size = 0;
    std::vector<BYTE> fileBytes;
};

bool FindResourceImage(LPCSTR name, HMODULE module, SoundImage& image) {
    HRSRC resource = FindResourceA(module, name, "WAVE");
    if (resource == nullptr)
        return false;
    image.bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, resource)));
    image.size = SizeofResource(module, resource);
    return image.bytes != nullptr;
}

bool ReadFileImage(LPCSTR name, SoundImage& image) {
    const std::string path = ResolvePath(name);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false; // no such file, or a directory
    const std::uintmax_t length = std::filesystem::file_size(path, error);
    if (error)
        return false;
    // Of an oversized file only the header is read, which its RIFF size then passes: refused as truncated.
    image.fileBytes.resize(length > kLargestSoundFile ? kRiffHeaderSize : static_cast<std::size_t>(length));
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(image.fileBytes.data()),
            static_cast<std::streamsize>(image.fileBytes.size()));
    image.bytes = image.fileBytes.data();
    image.size = static_cast<std::size_t>(in.gcount());
    return true;
}

// Finds the sound's image; false when there is no such resource or file.
bool FindImage(LPCSTR name, HMODULE module, DWORD flags, SoundImage& image) {
    if (IsResource(flags))
        return FindResourceImage(name, module, image);
    if (IsMemory(flags)) {
        image.bytes = reinterpret_cast<const BYTE*>(name);
        const std::size_t size = sound::WaveImageSize(image.bytes);
        image.size = size != 0 ? size : kRiffHeaderSize; // enough to say what is wrong with it
        return true;
    }
    return ReadFileImage(name, image);
}

// The sound to play for the request; false when it is missing or malformed (the log says which).
bool LoadSound(LPCSTR name, HMODULE module, DWORD flags, const std::string& source, WaveSound& wave) {
    SoundImage image;
    if (!FindImage(name, module, flags, image)) {
        LogSoundEvent("missing " + source);
        return false;
    }
    const WaveStatus status = sound::ParseWave(image.bytes, image.size, wave);
    if (status != WaveStatus::Ok) {
        LogSoundEvent("rejected " + source + ": " + sound::WaveStatusText(status));
        return false;
    }
    return true;
}

std::string DeviceSetting() {
    const char* setting = std::getenv("ORB_SOUND_DEVICE");
    return setting != nullptr && *setting != '\0' ? setting : "default";
}

std::string PlayLine(const std::string& source, DWORD flags, const WaveSound& wave,
                     const std::string& output) {
    return "play " + source + ((flags & SND_ASYNC) != 0 ? " async " : " sync ") +
           std::to_string(wave.channels) + "ch " + std::to_string(wave.bitsPerSample) + "bit " +
           std::to_string(wave.samplesPerSecond) + "Hz " + std::to_string(wave.FrameCount()) + " frames on " +
           output;
}

BOOL StopSounds(LPCSTR name, HMODULE module, DWORD flags) {
    CurrentSound& current = Current();
    std::lock_guard lock(current.mutex);
    if (name == nullptr) {
        LogSoundEvent("stop all");
        StopCurrent(current);
        return TRUE;
    }
    const std::string source = Describe(name, module, flags);
    LogSoundEvent("purge " + source);
    if (current.source == source)
        StopCurrent(current);
    return TRUE;
}

} // namespace

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags) {
    if (sound == nullptr || (flags & SND_PURGE) != 0)
        return StopSounds(sound, module, flags);

    std::string source = Describe(sound, module, flags);
    WaveSound wave;
    if (!LoadSound(sound, module, flags, source, wave)) {
        if ((flags & SND_NODEFAULT) != 0)
            return FALSE;
        wave = sound::MakeDefaultSound();
        source = "default";
    }

    CurrentSound& current = Current();
    std::unique_lock lock(current.mutex);
    StopCurrent(current);
    std::unique_ptr<sound::SoundOutput> output;
    const std::string device = DeviceSetting();
    if (device != "none") {
        const bool waitWhileBusy = (flags & SND_NOWAIT) == 0;
        if (sound::OpenAlsaOutput(device, wave, waitWhileBusy, output) == sound::DeviceState::Busy) {
            LogSoundEvent("busy " + source);
            return FALSE;
        }
    }
    if (!output)
        output = sound::MakeSilentOutput(wave);
    LogSoundEvent(PlayLine(source, flags, wave, output->Name()));
    current.playback = std::make_shared<sound::Playback>(std::move(wave), std::move(output));
    current.source = source;
    const std::shared_ptr<sound::Playback> playback = current.playback;
    lock.unlock();
    if ((flags & SND_ASYNC) == 0)
        playback->WaitUntilDone(); // without the lock, so that another thread can stop it
    return TRUE;
}

} // namespace host
