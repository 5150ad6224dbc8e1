// The clipboard's files: "clipboard.lock", held while open, and "clipboard", the content as a little
// header and one record per format, replaced by rename so that readers never see half of it.
#include "host/window/ClipboardStore.h"

#include "host/base/PosixError.h"
#include "host/base/Root.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace host {
namespace {

// Eight characters with no terminating zero, so sizeof is exactly what the file starts with.
// Content that starts otherwise is read as empty.
constexpr char Magic[8] = {'O', 'R', 'B', 'C', 'L', 'I', 'P', '1'};
// No datum is this large; a larger count in the file means it is damaged.
constexpr std::uint32_t MaxFormats = 4096;

// Words are written in the machine's own byte order, and Reader::Word takes them back the same
// way.
void PutWord(std::string& out, std::uint32_t value) {
    char bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    out.append(bytes, sizeof bytes);
}

// Reads the words of the file in order; once anything is missing every later read fails too.
class Reader {
public:
    // Keeps a reference, so the string must outlive the reader, and it must already be known to
    // hold the magic.
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool Word(std::uint32_t* value) {
        // at_ never passes the end, so the subtraction cannot wrap; a failed read leaves the
        // position as it was.
        if (bytes_.size() - at_ < sizeof *value)
            return false;
        std::memcpy(value, bytes_.data() + at_, sizeof *value);
        at_ += sizeof *value;
        return true;
    }
    // The count comes from the file and is compared with what is left before anything is
    // allocated, so a damaged size costs no memory.
    bool Bytes(std::size_t count, std::vector<BYTE>* out) {
        if (bytes_.size() - at_ < count)
            return false;
        out->assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                    bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
        at_ += count;
        return true;
    }

private:
    const std::string& bytes_;
    std::size_t at_ = sizeof Magic;
};

} // namespace

// An already existing directory makes mkdir fail, which is the usual case, so its result is not
// looked at.
std::string ClipboardDirectory() {
    std::string directory = RootSubdirectory("run") + "/desktop";
    mkdir(directory.c_str(), 0700);
    return directory;
}

// The directory is fixed here, so the opener publishes where it holds the lock.
ClipboardLock::ClipboardLock() : directory_(ClipboardDirectory()) {
    // O_CLOEXEC keeps the descriptor out of programs started later, which would otherwise go on
    // holding the lock after this process closes it.
    int fd = open((directory_ + "/clipboard.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // LOCK_NB makes a taken lock fail at once instead of waiting; fd_ then stays -1 and held() is
    // false.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return;
    }
    fd_ = fd;
}

ClipboardLock::~ClipboardLock() {
    if (fd_ >= 0)
        close(fd_);
}

ClipboardContent ReadClipboardContent(const std::string& directory) {
    // A missing file gives an empty string, which the check below turns into empty content.
    std::ifstream file(directory + "/clipboard", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ClipboardContent content;
    if (bytes.size() < sizeof Magic || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
        return content;
    Reader reader(bytes);
    std::uint32_t owner = 0, codePage = 0, count = 0;
    if (!reader.Word(&owner) || !reader.Word(&codePage) || !reader.Word(&count) || count > MaxFormats)
        return content;
    content.owner = owner;
    content.textCodePage = codePage;
    // Each record is format, size and bytes: one datum of 3 bytes makes a file of 8 + 12 + 8 + 3 =
    // 31 bytes.
    for (std::uint32_t i = 0; i < count; ++i) {
        ClipboardContent::Datum datum;
        std::uint32_t format = 0, size = 0;
        // A broken record discards everything, including the owner and the formats already read.
        if (!reader.Word(&format) || !reader.Word(&size) || !reader.Bytes(size, &datum.bytes))
            return ClipboardContent{};
        datum.format = format;
        content.data.push_back(std::move(datum));
    }
    return content;
}

bool WriteClipboardContent(const std::string& directory, const ClipboardContent& content, DWORD* error) {
    std::string bytes(Magic, sizeof Magic);
    PutWord(bytes, content.owner);
    PutWord(bytes, content.textCodePage);
    PutWord(bytes, static_cast<std::uint32_t>(content.data.size()));
    for (const auto& datum : content.data) {
        PutWord(bytes, datum.format);
        PutWord(bytes, static_cast<std::uint32_t>(datum.bytes.size()));
        bytes.append(reinterpret_cast<const char*>(datum.bytes.data()), datum.bytes.size());
    }
    // Only the opener writes, under the lock, so one temporary name is enough.
    std::string target = directory + "/clipboard";
    std::string temporary = target + ".new";
    bool written = false;
    int failure = 0;
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        written = static_cast<bool>(out);
        // Saved at once, before closing the stream can change errno.
        failure = errno;
    }
    // Readers take no lock: they find either the old file or the complete new one.
    if (written && rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    if (written)
        failure = errno;
    // Comes after errno was saved, since unlink may overwrite it; the published file stays as it
    // was.
    unlink(temporary.c_str());
    *error = static_cast<DWORD>(ErrorFromErrno(failure, temporary));
    return false;
}

} // namespace host
