// What the fuzz targets share: invariant checks, the fuzzing process's private root, input readers.
#include "fuzz/support/FuzzSupport.h"

#include <filesystem>
#include <fstream>

namespace orbfuzz {

namespace {

std::string MakeRoot() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/orb-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("orb fuzz: mkdtemp");
        std::abort();
    }
    setenv("ORB_ROOT", pattern.c_str(), 1);
    return pattern;
}

void RemoveRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(PrivateRoot(), ignored);
}

} // namespace

const std::string& PrivateRoot() {
    static const std::string root = MakeRoot();
    // Registered once the path exists, so that the removal runs before the path is destroyed.
    [[maybe_unused]] static const bool removed = std::atexit(RemoveRoot) == 0;
    return root;
}

bool WriteFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return out.good();
}

} // namespace orbfuzz
