// Writing one line per sound event into the log the setting ORB_SOUND_LOG names.
#include "host/sound/SoundLog.h"

#include "host/base/Paths.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace host::sound {

namespace {

class AppendFile {
public:
    explicit AppendFile(const std::string& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {}
    ~AppendFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // One write of the whole text: appends of other writers land before or after it, never inside.
    void Append(const std::string& text) const {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        (void)written; // a short log line is no reason to fail a sound
    }

private:
    int fd_;
};

} // namespace

void LogSoundEvent(const std::string& line) {
    const char* setting = std::getenv("ORB_SOUND_LOG");
    if (setting == nullptr || *setting == '\0')
        return;
    const AppendFile file(ResolvePath(setting));
    if (!file.IsOpen())
        return; // a log that cannot be written must not keep the sound from playing
    file.Append(line + "\n");
}

} // namespace host::sound
