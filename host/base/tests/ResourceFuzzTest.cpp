// A damaged resource file, resource section or version block never makes a reader crash or read out of
// bounds (run under the sanitizers): a bounded, seeded set of mutations of real files.
#include "host/base/module/ElfSection.h"
#include "host/base/module/Module.h"
#include "host/base/module/Resource.h"
#include "host/base/module/ResourceImage.h"
#include "host/base/module/Version.h"
#include "testing/FuzzIterations.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace host {
namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::byte> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

// One mutation: flipped bytes, a cut, or a header field set to an extreme value.
std::vector<std::byte> Mutate(std::vector<std::byte> bytes, std::mt19937& random, std::size_t focus) {
    std::uniform_int_distribution<int> kind(0, 3);
    // Gives an index below limit, or 0 when limit is 0, where limit - 1 would wrap. Callers must
    // still check that there is a byte at 0.
    auto anywhere = [&](std::size_t limit) {
        return std::uniform_int_distribution<std::size_t>(0, limit == 0 ? 0 : limit - 1)(random);
    };
    switch (kind(random)) {
    case 0: // a few random bytes anywhere
        for (int i = 0, n = 1 + static_cast<int>(random() % 8); i < n && !bytes.empty(); ++i)
            bytes[anywhere(bytes.size())] = static_cast<std::byte>(random());
        break;
    case 1: // a cut
        // The + 1 makes the full length a possible result, so the new size runs from 0, an empty
        // file, up to no cut at all.
        bytes.resize(anywhere(bytes.size() + 1));
        break;
    case 2: { // an extreme 32-bit value where the headers and tables are
        // Values at the edges of signed and unsigned ranges, where sums of offsets and sizes tend
        // to overflow: 0xFFFFFFFF + 1 is 0 in 32 bits.
        static const std::uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x10000};
        std::uint32_t value = extremes[random() % std::size(extremes)];
        // Rounded down to a multiple of 4, so the value replaces one aligned field and does not
        // straddle two: 1303 becomes 1300.
        std::size_t at = anywhere(std::min(bytes.size(), focus)) & ~std::size_t{3};
        // Near the end of a short file fewer than four bytes may remain: in 6 bytes, offset 4
        // would need 8, so the round leaves the data as it is.
        if (at + 4 <= bytes.size())
            std::memcpy(bytes.data() + at, &value, 4);
        break;
    }
    default: // bytes in the header region
        for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n && !bytes.empty(); ++i)
            bytes[anywhere(std::min(bytes.size(), focus))] = static_cast<std::byte>(random());
        break;
    }
    return bytes;
}

// Reads everything a parsed image offers, so that a bad span shows under the sanitizers.
unsigned Touch(const ResourceImage& image) {
    // Adding every byte to a result that is returned gives the reads a use. Find is called with
    // each entry's own type and name, so the lookup also runs over damaged names.
    unsigned sum = 0;
    for (const auto& entry : image.entries()) {
        for (std::byte b : entry.data)
            sum += static_cast<unsigned>(b);
        sum += static_cast<unsigned>(entry.name.name.size() + entry.type.name.size());
        image.Find(entry.type, entry.name, 0x0411);
    }
    return sum;
}

class ResourceFuzzTest : public ::testing::Test {
protected:
    orbtest::TempRoot root;
};

TEST_F(ResourceFuzzTest, DamagedResourceFilesAreRefusedOrReadWithinBounds) {
    const std::vector<std::byte> original = FileBytes(ORB_TEST_RESOURCE_LIBRARY);
    // The untouched file must parse. Without this, a missing or unreadable library would be
    // refused in every round and the check at the end would still pass.
    ASSERT_TRUE(ResourceImage::Parse(original));
    // A fixed seed, so a failing round comes back on the next run.
    std::mt19937 random(20261218);
    int refused = 0;
    for (int round = 0, rounds = orbtest::FuzzIterations(4000); round < rounds; ++round) {
        // Mutate takes its bytes by value, so each round damages a new copy and damage does not
        // add up. The focus is the first 24 + 20 * 64 = 1304 bytes, which two of the four kinds of
        // mutation stay within.
        auto image = ResourceImage::Parse(Mutate(original, random, 24 + 20 * 64));
        if (!image) {
            ++refused;
            continue;
        }
        Touch(*image);
    }
    EXPECT_GT(refused, 0) << "some mutations must be seen as damage";
}

TEST_F(ResourceFuzzTest, DamagedFilesGoThroughTheLoaderAndTheApiSafely) {
    const std::vector<std::byte> original = FileBytes(ORB_TEST_RESOURCE_LIBRARY);
    std::mt19937 random(4242);
    std::string path = root.path() + "/DAMAGED.DLL";
    for (int round = 0, rounds = orbtest::FuzzIterations(300); round < rounds; ++round) {
        // The focus is the whole file here, so extreme values land in resource data as well as in
        // the tables.
        auto bytes = Mutate(original, random, original.size());
        // The stream is closed at the end of the statement, so the loader below sees the complete
        // file. The same path is used again each round.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // A refused load is a good outcome. Only a module that loads is explored further, and it
        // is freed before the next round overwrites its file.
        if (module != nullptr) {
            char text[64];
            for (UINT id : {1u, 2u, 3u, 17u})
                LoadStringA(module, id, text, sizeof text);
            for (WORD type : {2, 3, 5, 9, 10, 14}) {
                HRSRC resource =
                    FindResourceA(module, MAKEINTRESOURCEA(type == 14 ? 300 : 100), MAKEINTRESOURCEA(type));
                if (resource != nullptr) {
                    const auto* data =
                        static_cast<const unsigned char*>(LockResource(LoadResource(module, resource)));
                    // volatile keeps the compiler from dropping the loop, whose sum nobody uses.
                    // The reads up to the reported size are the point, as a size beyond the data
                    // would show under the sanitizers.
                    volatile unsigned sum = 0;
                    for (DWORD i = 0; i < SizeofResource(module, resource); ++i)
                        sum = sum + data[i];
                }
            }
            if (HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCEA(500))) {
                ACCEL entries[8];
                CopyAcceleratorTableA(table, entries, 8);
            }
            FreeLibrary(module);
        }
        // Works from the path and not the module, so the version code is tried even on files the
        // loader refused.
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
        // The size comes from a damaged file, so one of 1 MiB or more is skipped and not
        // allocated.
        if (size != 0 && size < (1u << 20)) {
            std::vector<char> block(size);
            if (GetFileVersionInfoA(path.c_str(), 0, size, block.data())) {
                LPVOID value = nullptr;
                UINT length = 0;
                // Whether a query finds anything does not matter. The paths stop at different
                // depths, so the walk goes through several levels of the damaged block.
                for (const char* query :
                     {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904b0\\ProductVersion",
                      "\\StringFileInfo\\040904b0\\CompanyName", "\\StringFileInfo"})
                    VerQueryValueA(block.data(), query, &value, &length);
            }
        }
    }
}

TEST_F(ResourceFuzzTest, DamagedElfHeadersNeverReadOutsideTheFile) {
    const std::vector<std::byte> original = FileBytes(ORB_TEST_EXPORTS_MODULE);
    // The undamaged module must yield the section, or the rounds below would test nothing beyond
    // an early refusal.
    ASSERT_TRUE(ReadElfSection(
        [&](std::uint64_t offset, void* out, std::size_t size) {
            // Comparing offset first means the subtraction cannot wrap, while offset + size could
            // overflow. With 100 bytes, a read of 20 at 90 is refused because only 10 remain.
            if (offset > original.size() || original.size() - offset < size)
                return false;
            std::memcpy(out, original.data() + offset, size);
            return true;
        },
        original.size(), ".orbrsrc"));
    std::mt19937 random(7);
    // The ELF header, and the section headers at the end of the file.
    for (int round = 0, rounds = orbtest::FuzzIterations(3000); round < rounds; ++round) {
        auto bytes = Mutate(original, random, 64);
        // Every second round also damages one byte among the last 2048. The size check keeps the
        // index from wrapping: with 2049 bytes the lowest is 2049 - 1 - 2047 = 1.
        if (round % 2 == 1 && bytes.size() > 2048) {
            std::size_t tail = bytes.size() - 1 - random() % 2048;
            bytes[tail] = static_cast<std::byte>(random());
        }
        // Bounded by the mutated size, which a cut may have made smaller than the original. A
        // request outside it gets false, which the section reader has to handle.
        auto read = [&](std::uint64_t offset, void* out, std::size_t size) {
            if (offset > bytes.size() || bytes.size() - offset < size)
                return false;
            std::memcpy(out, bytes.data() + offset, size);
            return true;
        };
        auto section = ReadElfSection(read, bytes.size(), ".orbrsrc");
        // A section that survives is parsed as resources too, since its contents may be damaged or
        // taken from the wrong place. The result is dropped because either outcome is accepted.
        if (section && !section->empty())
            ResourceImage::Parse(std::move(*section));
    }
}

} // namespace
} // namespace host
