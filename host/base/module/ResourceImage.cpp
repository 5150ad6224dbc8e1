// Parsing and checking the resource table of one module's file, and finding entries in it.
#include "host/base/module/ResourceImage.h"

#include "host/base/module/ElfSection.h"
#include "host/base/module/ResourceFormat.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// Reads a file's resource table into entries whose data spans point into one byte vector owned by
// the image. ReadFile looks at the first bytes to tell a resource file from one to be searched for
// an ELF section, and passes the bytes to Parse, which checks the ranges before it takes spans and
// refuses the whole table at the first bad entry. Find then chooses an entry by type, name and
// language, and Owns checks a handle against the entry array. String arguments are folded to upper
// case in ASCII only, while names from the pool are taken as stored.
std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

WORD PrimaryLanguage(LANGID language) {
    // The low ten bits hold the primary language: 0x0411 gives 0x11.
    return language & 0x3FF;
}

// Resolves a type or name field of an entry; false when it is neither a valid id nor a pool string.
bool ReadId(std::uint32_t field, std::span<const std::byte> pool, ResourceId& out) {
    if ((field & resfile::kNameInPool) == 0) {
        if (field == 0 || field > 0xFFFF)
            return false;
        out.id = static_cast<WORD>(field);
        return true;
    }
    // With the top bit set, the rest is a pool offset: 0x80000010 is the string at byte 16.
    std::uint32_t offset = field & ~resfile::kNameInPool;
    if (offset >= pool.size())
        return false;
    auto first = pool.begin() + offset;
    auto nul = std::find(first, pool.end(), std::byte{0});
    // The NUL must lie inside the pool, or the name would run past it. An empty name is refused
    // because an empty `name` is what marks an integer id.
    if (nul == pool.end() || nul == first)
        return false;
    out.name.assign(reinterpret_cast<const char*>(&*first), static_cast<std::size_t>(nul - first));
    return true;
}

bool InRange(std::uint64_t offset, std::uint64_t size, std::size_t total) {
    // Subtracting after the first test avoids a sum that could overflow. With offset 90, size 20
    // and total 100, the 10 bytes left are too few; offset 100 with size 0 passes.
    return offset <= total && total - offset >= size;
}

// Owns one descriptor and closes it on every way out of ReadFile; a copy would close it twice, so
// copying is deleted.
class File {
public:
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const {
        struct stat info {};
        // Directories, devices and a failed fstat count as size 0, which ReadFile refuses as too
        // short.
        return ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size)
                                                                 : 0;
    }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t size) const {
        auto* bytes = static_cast<char*>(out);
        // pread may deliver less than asked, so it is repeated until all bytes are there; an error
        // or the end of the file fails the whole read. It does not depend on a file position, so
        // reads can come in any order.
        while (size > 0) {
            ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
            if (got <= 0)
                return false;
            bytes += got;
            offset += static_cast<std::uint64_t>(got);
            size -= static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int fd_;
};

} // namespace

ResourceId ResourceId::FromArgument(LPCSTR value) {
    ResourceId id;
    // A value that fits in 16 bits is an integer id carried in the pointer and must not be read as
    // a string.
    if ((reinterpret_cast<ULONG_PTR>(value) >> 16) == 0) {
        id.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(value));
        return id;
    }
    // "#123" names the integer id 123, as on Windows.
    if (value[0] == '#' && value[1] != '\0') {
        unsigned number = 0;
        const char* p = value + 1;
        // The loop stops once the number passes 0xFFFF, so it cannot overflow: "#99999999" stops
        // at 99999 with digits left. That text, like "#0" or "#12a", is then kept as a string
        // name.
        while (*p >= '0' && *p <= '9' && number <= 0xFFFF)
            number = number * 10 + static_cast<unsigned>(*p++ - '0');
        if (*p == '\0' && number > 0 && number <= 0xFFFF) {
            id.id = static_cast<WORD>(number);
            return id;
        }
    }
    id.name = UpperAscii(value);
    return id;
}

bool IsResourceFile(std::span<const std::byte> bytes) {
    return bytes.size() >= sizeof resfile::kMagic &&
           std::memcmp(bytes.data(), resfile::kMagic, sizeof resfile::kMagic) == 0;
}

std::optional<ResourceImage> ResourceImage::Parse(std::vector<std::byte> bytes) {
    resfile::Header header;
    if (bytes.size() < sizeof header || !IsResourceFile(bytes))
        return std::nullopt;
    std::memcpy(&header, bytes.data(), sizeof header);
    // The table size is computed in 64 bits, because entryCount * 20 could wrap in 32 bits and
    // pass the check with a small value.
    if (header.entriesOffset % 4 != 0 ||
        !InRange(header.entriesOffset, std::uint64_t{header.entryCount} * resfile::kEntrySize,
                 bytes.size()) ||
        !InRange(header.namesOffset, header.namesSize, bytes.size()))
        return std::nullopt;

    ResourceImage image;
    // The bytes must be in their final vector before spans are taken. Moving the image keeps the
    // vector's heap buffer, so the spans stay valid; the class can be moved but not copied.
    image.storage_ = std::move(bytes);
    std::span<const std::byte> all(image.storage_);
    auto pool = all.subspan(header.namesOffset, header.namesSize);
    image.entries_.reserve(header.entryCount);
    for (std::uint32_t i = 0; i < header.entryCount; ++i) {
        resfile::Entry raw;
        std::memcpy(&raw, all.data() + header.entriesOffset + std::size_t{i} * resfile::kEntrySize,
                    sizeof raw);
        ResourceEntry entry;
        if (!ReadId(raw.type, pool, entry.type) || !ReadId(raw.name, pool, entry.name) ||
            raw.dataOffset % resfile::kDataAlignment != 0 ||
            !InRange(raw.dataOffset, raw.dataSize, all.size()))
            return std::nullopt;
        entry.language = raw.language;
        entry.data = all.subspan(raw.dataOffset, raw.dataSize);
        image.entries_.push_back(std::move(entry));
    }
    return image;
}

std::optional<ResourceImage> ResourceImage::ReadFile(const std::string& path) {
    File file(path);
    if (!file.IsOpen())
        return std::nullopt;
    std::uint64_t size = file.Size();
    std::byte start[sizeof resfile::kMagic] = {};
    if (size < sizeof start || !file.ReadAt(0, start, sizeof start))
        return std::nullopt;
    if (IsResourceFile(start)) {
        std::vector<std::byte> bytes(static_cast<std::size_t>(size));
        if (!file.ReadAt(0, bytes.data(), bytes.size()))
            return std::nullopt;
        return Parse(std::move(bytes));
    }
    auto section = ReadElfSection(
        [&](std::uint64_t offset, void* out, std::size_t count) { return file.ReadAt(offset, out, count); },
        size, resfile::kResourceSection);
    if (!section)
        return std::nullopt;
    // An empty section means "no resources", which is a success and differs from the nullopt of a
    // damaged or unreadable file.
    if (section->empty())
        return ResourceImage{};
    return Parse(std::move(*section));
}

const ResourceEntry* ResourceImage::Find(const ResourceId& type, const ResourceId& name,
                                         LANGID language) const {
    const ResourceEntry* samePrimary = nullptr;
    const ResourceEntry* neutral = nullptr;
    const ResourceEntry* english = nullptr;
    const ResourceEntry* first = nullptr;
    // One pass suffices: an exact language returns at once, and each weaker match keeps its first
    // entry. Asked for 0x0809 with 0x0000 and 0x0409 present, it returns 0x0409, since both have
    // primary language 9, which ranks before neutral.
    for (const auto& entry : entries_) {
        if (entry.type != type || entry.name != name)
            continue;
        if (entry.language == language)
            return &entry;
        if (!samePrimary && PrimaryLanguage(entry.language) == PrimaryLanguage(language))
            samePrimary = &entry;
        if (!neutral && PrimaryLanguage(entry.language) == 0)
            neutral = &entry;
        if (!english && entry.language == 0x0409)
            english = &entry;
        if (!first)
            first = &entry;
    }
    return samePrimary ? samePrimary : neutral ? neutral : english ? english : first;
}

bool ResourceImage::Owns(const ResourceEntry* entry) const {
    // std::less gives an order even for pointers into unrelated objects, where the built-in <
    // promises none; handles from callers may point anywhere.
    std::less<const ResourceEntry*> before;
    return !entries_.empty() && !before(entry, entries_.data()) &&
           before(entry, entries_.data() + entries_.size());
}

} // namespace host
