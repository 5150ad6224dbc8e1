// Reading the model's memory sizes and the paper names from the driver's resource module.
#include "sheet/DriverResources.h"

#include "host/base/CodePage.h"
#include "host/base/GlobalMemory.h"
#include "host/base/module/Module.h"
#include "host/base/module/Resource.h"
#include "render/drvkeys/CopyResource.h"
#include "render/drvkeys/DriverKeyTable.h"
#include "render/drvkeys/DriverKeys.h"
#include "render/drvkeys/LittleEndian.h"
#include "render/drvkeys/LookupPaper.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Both look-ups load the driver's resource module as data, copy one resource out of it, walk the
// copy and let module and copy go on return. LargestMemorySize takes the maximum of a list of
// 32-bit sizes in the model's block; FindPaperName scans fixed-size entries for a number kept as
// text, then fetches the name from the module's string table. The list position and the counts
// come from the resource itself, so they are held against the size of the copy before they steer a
// loop.
constexpr host::WORD kModelInfoType = 514;
constexpr std::size_t kMemoryCountOffset = 160;
constexpr std::size_t kMemoryFlagsOffset = 178;
constexpr host::BYTE kMemoryListPresent = 0x80;
constexpr std::size_t kMemoryListOffset = 220;
constexpr std::size_t kPaperValueBOffset = 4;
constexpr std::size_t kPaperFieldFOffset = 24;
constexpr std::size_t kPaperFieldFSize = 10;
constexpr host::UINT kPaperNameBase = 10000;

// The driver's resource module, loaded as data for one look-up.
class ResourceModule {
public:
    explicit ResourceModule(const std::string& configPath) {
        char path[260] = {};
        // When no path can be built, module_ stays null just as after a failed load, so callers
        // need only the one test on get().
        if (drvkeys::BuildModulePath(drvkeys::kSplResourceModule, path, sizeof path, configPath.c_str()))
            module_ = host::LoadLibraryExA(path, nullptr, host::LOAD_LIBRARY_AS_DATAFILE);
    }
    ~ResourceModule() {
        if (module_ != nullptr)
            host::FreeLibrary(module_);
    }
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;
    host::HMODULE get() const { return module_; }

private:
    host::HMODULE module_ = nullptr;
};

// The copy is a global memory block, so its owner must release it with GlobalFree and not with
// delete.
struct GlobalRelease {
    void operator()(void* block) const { host::GlobalFree(block); }
};
// A copy of a resource and its size.
struct ResourceCopy {
    std::unique_ptr<void, GlobalRelease> block;
    std::size_t size = 0;
    const host::BYTE* bytes() const { return static_cast<const host::BYTE*>(block.get()); }
};

ResourceCopy Copy(host::HMODULE module, host::WORD name, host::WORD type) {
    ResourceCopy copy;
    copy.block.reset(drvkeys::CopyResource(module, name, type));
    // The size stays 0 when there is no block; callers test the block first.
    if (copy.block)
        copy.size = host::GlobalSize(copy.block.get());
    return copy;
}

} // namespace

std::optional<host::DWORD> LargestMemorySize(const std::string& configPath, host::WORD model) {
    ResourceModule module(configPath);
    if (module.get() == nullptr)
        return std::nullopt;
    const ResourceCopy info = Copy(module.get(), model, kModelInfoType);
    // The furthest fixed field read is the two-byte list position at 220, so 222 bytes also cover
    // the flags at 178 and the count at 160.
    if (!info.block || info.size < kMemoryListOffset + 2)
        return std::nullopt;
    if ((info.bytes()[kMemoryFlagsOffset] & kMemoryListPresent) == 0)
        return std::nullopt;
    // In a resource of 1000 bytes with its list at 900, (1000 - 900) / 4 = 25 sizes fit and a
    // count of 26 is refused. Testing the position first keeps the subtraction from wrapping.
    const std::size_t count = drvkeys::ReadU16(info.bytes(), kMemoryCountOffset);
    const std::size_t list = drvkeys::ReadU16(info.bytes(), kMemoryListOffset);
    // The list comes from the driver: only what lies inside the resource is read.
    if (list > info.size || count > (info.size - list) / 4)
        return std::nullopt;
    host::DWORD largest = 0;
    for (std::size_t i = 0; i < count; ++i)
        largest = std::max(largest, drvkeys::ReadU32(info.bytes(), list + 4 * i));
    return largest;
}

PaperLookup FindPaperName(const std::string& configPath, host::LONG paper, std::string& name) {
    ResourceModule module(configPath);
    if (module.get() == nullptr)
        return PaperLookup::Unreadable;
    const ResourceCopy table = Copy(module.get(), drvkeys::kPaperSizeTableName, drvkeys::kPaperSizeTableType);
    if (!table.block || table.size < drvkeys::kPaperTableHeaderSize)
        return PaperLookup::Unreadable;
    const std::size_t fitting = (table.size - drvkeys::kPaperTableHeaderSize) / drvkeys::kPaperEntrySize;
    // A stored count of 5 gives 4 entries to compare. A count of 0 is kept away from count - 1,
    // which would wrap and leave the fitting number as the limit.
    const std::size_t count = drvkeys::ReadU32(table.bytes(), 0);
    // The last entry ends the table and is not compared.
    const std::size_t compared = std::min(count > 0 ? count - 1 : 0, fitting);
    for (std::size_t i = 0; i < compared; ++i) {
        const host::BYTE* entry =
            table.bytes() + drvkeys::kPaperTableHeaderSize + i * drvkeys::kPaperEntrySize;
        // One byte more than the field and zeroed, so that atol meets a terminator even when all
        // ten bytes are digits.
        char number[kPaperFieldFSize + 1] = {};
        std::memcpy(number, entry + kPaperFieldFOffset, kPaperFieldFSize);
        if (std::atol(number) != paper)
            continue;
        char text[256] = {};
        const host::UINT id = kPaperNameBase + drvkeys::ReadU16(entry, kPaperValueBOffset);
        // The first entry with the number decides: if its string cannot be loaded, the scan ends
        // here and later entries are not tried.
        if (host::LoadStringA(module.get(), id, text, sizeof text) <= 0)
            return PaperLookup::Unreadable;
        name = CutPaperName(text);
        return PaperLookup::Found;
    }
    return PaperLookup::NoMatch;
}

// A blank before a letter does not cut: "A4 R 210mm" passes the blank at 2 and is cut at the one
// at 4, giving "A4 R".
std::string CutPaperName(const std::string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (host::IsDBCSLeadByte(c)) {
            ++i;
            continue;
        }
        if (std::isspace(c) && i + 1 < name.size() && std::isdigit(static_cast<unsigned char>(name[i + 1])))
            return name.substr(0, i);
    }
    return name;
}
