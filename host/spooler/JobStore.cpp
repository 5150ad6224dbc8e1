// The spool's job files: new job ids, job descriptions and data written, read, listed and deleted.
#include "host/spooler/JobStore.h"

#include "host/base/Root.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace host {

namespace {

namespace fs = std::filesystem;

// Printer names compare without case; the folder name is the lower-cased name with every byte that is
// not a letter or digit written as %XX, so that no name can leave the spool directory.
std::string PrinterFolder(const std::string& printer) {
    std::string folder = RootSubdirectory("spool") + "/";
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : printer) {
        // The 0x80 test keeps the locale from letting other bytes through as letters. "My Printer"
        // becomes "my%20printer", and a "%" in a name becomes "%25", so it cannot be mistaken for
        // an escape.
        if (std::isalnum(c) && c < 0x80) {
            folder += static_cast<char>(std::tolower(c));
        } else {
            folder += '%';
            folder += hex[c >> 4];
            folder += hex[c & 15];
        }
    }
    return folder;
}

std::string DescriptionPath(const std::string& printer, DWORD id) {
    return PrinterFolder(printer) + "/" + std::to_string(id) + ".shd";
}

// In a machine-wide installation the spool is the machine's, as the Windows spooler is: every user
// queues jobs to every printer. So a printer's folder is writable by all and sticky (each job's files
// stay their owner's: no user removes or replaces another's), and the shared counter file is writable
// by all. A self-contained installation's spool stays its owner's.
bool SpoolIsShared() {
    return !MachineRoot().empty();
}

// Sets the mode of a file or folder this process owns (another user's is left as it is).
void ShareWithEveryUser(int fd, mode_t mode) {
    struct stat status {};
    if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && (status.st_mode & 07777) != mode)
        ::fchmod(fd, mode);
}

// The printer's folder, made when missing.
std::string EnsurePrinterFolder(const std::string& printer) {
    const std::string folder = PrinterFolder(printer);
    std::error_code error;
    fs::create_directories(folder, error);
    if (SpoolIsShared()) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ShareWithEveryUser(fd, S_ISVTX | 0777);
            ::close(fd);
        }
    }
    return folder;
}

// Writes `bytes` as the new file `path`. A file left at that path by an earlier job of this user is
// replaced; one another user put there (a shared spool folder is writable by all) cannot be removed,
// and then the file is not written rather than written through that user's file or link.
bool WriteNewFile(const std::string& path, std::string_view bytes) {
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = true;
    while (written && !bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        written = put > 0;
        if (written)
            bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return ::close(fd) == 0 && written;
}

// A lock file held with flock for the life of the object.
class FileLock {
public:
    explicit FileLock(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644)) {
        if (fd_ >= 0 && SpoolIsShared())
            ShareWithEveryUser(fd_, 0666);
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0)
            ::close(fd_); // closing releases the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Job ids are unique across the installation: a counter file under an exclusive lock.
DWORD NextJobId() {
    FileLock lock(RootSubdirectory("spool") + "/next-job-id");
    if (lock.fd() < 0)
        return 0;
    // One byte more than is read, so the text always ends in a zero for strtoul.
    char text[16] = {};
    const ssize_t got = ::pread(lock.fd(), text, sizeof text - 1, 0);
    // A missing, empty or non-numeric counter gives 0 and so starts at 1, because 0 is the answer
    // for failure.
    DWORD id = got > 0 ? static_cast<DWORD>(std::strtoul(text, nullptr, 10)) : 0;
    if (id == 0)
        id = 1;
    // The file holds the next id to give out: with "41" in it, this call returns 41 and leaves
    // "42". An id whose job then fails to be written is simply skipped.
    const std::string next = std::to_string(id + 1) + "\n";
    // Emptied first, or a longer old text would leave its tail behind the new number.
    if (::ftruncate(lock.fd(), 0) != 0 || ::pwrite(lock.fd(), next.data(), next.size(), 0) < 0)
        return 0;
    return id;
}

// Texts are stored one per line; a line break inside a text would split it, so it is kept escaped.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The backslash is escaped too; otherwise a text holding a backslash followed by "n" would
        // come back as a line break.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has no partner and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        // Any letter other than n or r stands for itself, which is how a doubled backslash becomes
        // one. Taking both characters in one step keeps the second from starting another escape.
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

bool WriteDescription(const std::string& printer, const JobRecord& job) {
    const std::string path = EnsurePrinterFolder(printer) + "/" + std::to_string(job.id) + ".shd";
    const std::string temp = path + ".new";
    std::ostringstream out;
    const SYSTEMTIME& t = job.submitted;
    out << "document=" << Escape(job.document) << "\n"
        << "machine=" << Escape(job.machine) << "\n"
        << "user=" << Escape(job.user) << "\n"
        << "datatype=" << Escape(job.datatype) << "\n"
        << "status=" << job.status << "\n"
        << "pages=" << job.pages << "\n"
        << "printed=" << job.pagesPrinted << "\n"
        << "submitted=" << t.wYear << " " << t.wMonth << " " << t.wDayOfWeek << " " << t.wDay << " "
        << t.wHour << " " << t.wMinute << " " << t.wSecond << " " << t.wMilliseconds << "\n";
    if (!WriteNewFile(temp, out.str()))
        return false;
    if (::rename(temp.c_str(), path.c_str()) == 0) // readers never see a half-written description
        return true;
    // Refused (another user's job in a shared folder): a leftover would block the owner's next update.
    ::unlink(temp.c_str());
    return false;
}

} // namespace

DWORD AddJob(const std::string& printer, JobRecord job, const void* data, DWORD size) {
    job.id = NextJobId();
    if (job.id == 0)
        return 0;
    GetLocalTime(&job.submitted);
    EnsurePrinterFolder(printer);
    const std::string_view bytes(size > 0 ? static_cast<const char*>(data) : "", size);
    if (!WriteNewFile(JobDataPath(printer, job.id), bytes))
        return 0;
    return WriteDescription(printer, job) ? job.id : 0;
}

bool AppendJobData(const std::string& printer, DWORD id, const void* data, DWORD size) {
    // Append mode would create a missing file, so this test keeps data from being written for an
    // unknown job.
    if (!fs::exists(DescriptionPath(printer, id)))
        return false;
    std::ofstream out(JobDataPath(printer, id), std::ios::binary | std::ios::app);
    if (size > 0)
        out.write(static_cast<const char*>(data), size);
    return static_cast<bool>(out);
}

bool ReadJob(const std::string& printer, DWORD id, JobRecord& job) {
    std::ifstream in(DescriptionPath(printer, id), std::ios::binary);
    if (!in)
        return false;
    // Clears what the caller passed in, so keys missing from the file get their defaults. When the
    // file cannot be opened, `job` is left as it was.
    job = JobRecord{};
    job.id = id;
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first "=", so a value may hold more of them: "document=a=b" gives "a=b".
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "document")
            job.document = Unescape(value);
        else if (key == "machine")
            job.machine = Unescape(value);
        else if (key == "user")
            job.user = Unescape(value);
        else if (key == "datatype")
            job.datatype = Unescape(value);
        else if (key == "status")
            job.status = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "pages")
            job.pages = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "printed")
            job.pagesPrinted = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "submitted") {
            std::istringstream fields(value);
            SYSTEMTIME& t = job.submitted;
            // The order must match the one in WriteDescription, with the day of the week between
            // month and day. Reading stops at the first bad number, and the fields after it keep
            // their defaults.
            fields >> t.wYear >> t.wMonth >> t.wDayOfWeek >> t.wDay >> t.wHour >> t.wMinute >> t.wSecond >>
                t.wMilliseconds;
        }
    }
    return true;
}

bool WriteJob(const std::string& printer, const JobRecord& job) {
    // Only replaces an existing description, so a job already deleted is refused. The data file is
    // not touched.
    if (!fs::exists(DescriptionPath(printer, job.id)))
        return false;
    return WriteDescription(printer, job);
}

bool DeleteJob(const std::string& printer, DWORD id) {
    std::error_code error;
    // Removed first, so the job leaves the listings before its data goes. The result speaks for
    // the description alone; deleting the same job again returns false.
    const bool removed = fs::remove(DescriptionPath(printer, id), error);
    fs::remove(JobDataPath(printer, id), error);
    return removed;
}

std::vector<JobRecord> ListJobs(const std::string& printer) {
    std::vector<DWORD> ids;
    std::error_code error;
    // With the error code given, a printer that has no folder yet yields an empty list instead of
    // an exception.
    for (const auto& entry : fs::directory_iterator(PrinterFolder(printer), error)) {
        const fs::path& path = entry.path();
        if (path.extension() != ".shd")
            continue;
        const std::string stem = path.stem().string();
        // Only names made wholly of digits count as job ids.
        if (!stem.empty() && std::all_of(stem.begin(), stem.end(),
                                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            ids.push_back(static_cast<DWORD>(std::strtoul(stem.c_str(), nullptr, 10)));
    }
    // Directory order is arbitrary, and sorting numbers instead of names puts 9 before 10.
    std::sort(ids.begin(), ids.end());
    std::vector<JobRecord> jobs;
    for (DWORD id : ids) {
        JobRecord job;
        // A job deleted since the folder was scanned can no longer be read and is left out.
        if (ReadJob(printer, id, job))
            jobs.push_back(std::move(job));
    }
    return jobs;
}

// Only builds the path; it neither creates the file nor checks that the job exists.
std::string JobDataPath(const std::string& printer, DWORD id) {
    return PrinterFolder(printer) + "/" + std::to_string(id) + ".spl";
}

} // namespace host
