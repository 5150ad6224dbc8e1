// Resource files as a module's file brings them: the parser refuses a damaged file or gives entries
// that can all be found again, and the loader, the string, resource and accelerator calls and the
// version calls read only within the file; a version value found lies inside the block asked for.
#include "fuzz/support/FuzzSupport.h"
#include "host/base/WinApi.h"
#include "host/base/module/Module.h"
#include "host/base/module/Resource.h"
#include "host/base/module/ResourceImage.h"
#include "host/base/module/Version.h"

#include <string>
#include <vector>

namespace {

using namespace host;

// Set once before the first input; each input then overwrites the same file, which the API calls
// open by this name.
std::string path;

void Touch(const ResourceImage& image) {
    // Volatile keeps the compiler from dropping the reads, which are there so that a span reaching
    // outside its memory is noticed.
    volatile unsigned sum = 0;
    for (const ResourceEntry& entry : image.entries()) {
        for (std::byte b : entry.data)
            sum = sum + static_cast<unsigned>(b);
        // Only that something is found is checked, not that it is this very entry.
        FUZZ_CHECK(image.Find(entry.type, entry.name, entry.language) != nullptr);
    }
}

// Expects the current input to be on disk at path already. The version calls take the path, not
// the module, so they run even when the load fails.
void ThroughTheApi() {
    if (HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        // LoadStringA counts characters without the terminator, so a full 64-byte buffer answers
        // 63 at most. Strings are stored in blocks of sixteen: ids 1 to 3 share the first block
        // and 17 falls in the second.
        char text[64];
        for (UINT id : {1u, 2u, 3u, 17u})
            FUZZ_CHECK(LoadStringA(module, id, text, sizeof text) < static_cast<int>(sizeof text));
        for (WORD type : {2, 3, 5, 6, 9, 10, 14, 16}) {
            for (WORD name : {1, 100, 300}) {
                HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(name), MAKEINTRESOURCEA(type));
                if (resource == nullptr)
                    continue;
                const auto* bytes =
                    static_cast<const unsigned char*>(LockResource(LoadResource(module, resource)));
                volatile unsigned sum = 0;
                for (DWORD i = 0; i < SizeofResource(module, resource); ++i)
                    sum = sum + bytes[i];
            }
        }
        if (HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCEA(500))) {
            // At most eight entries are copied, however many the table holds.
            ACCEL entries[8];
            CopyAcceleratorTableA(table, entries, 8);
            DestroyAcceleratorTable(table);
        }
        FreeLibrary(module);
    }
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
    // Zero means no version information was found; the upper limit of 1 MiB bounds the allocation
    // below.
    if (size == 0 || size > (1u << 20))
        return;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data()))
        return;
    for (const char* query :
         {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904b0\\ProductVersion",
          "\\StringFileInfo\\041104b0\\CompanyName", "\\StringFileInfo"}) {
        LPVOID value = nullptr;
        UINT length = 0;
        // A zero length has no byte that must lie in the block, so its pointer is not examined.
        if (VerQueryValueA(block.data(), query, &value, &length) && length > 0) {
            const char* at = static_cast<const char*>(value);
            FUZZ_CHECK(at >= block.data() && at < block.data() + block.size());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    path = orbfuzz::PrivateRoot() + "/FUZZRES.DLL";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* first = reinterpret_cast<const std::byte*>(data);
    std::vector<std::byte> bytes(first, first + size);
    if (auto image = ResourceImage::Parse(std::move(bytes)))
        Touch(*image);
    // Written from data because bytes has been moved into the parser. This happens even when the
    // parser refused the input, so the API calls meet damaged files too.
    FUZZ_CHECK(orbfuzz::WriteFile(path, data, size));
    ThroughTheApi();
    return 0;
}
