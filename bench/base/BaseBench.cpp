// What the virtual drive and the profile functions cost over the plain system calls beneath them:
// resolving a Windows path against stat of the native path it names, and reading one INI value
// against only opening and reading the file.
#include "host/base/Paths.h"
#include "host/base/Profile.h"

#include "bench/ratio/RatioReporter.h"
#include "testing/TempRoot.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace host;

// A private installation with a model profile of a few sections, four directories deep.
struct Installation {
    // The native tree lies under this root, and the constructor body already needs its path. The
    // one static Installation keeps it until the program ends, so each benchmark finds the file in
    // place.
    orbtest::TempRoot root;
    std::string exactPath = "C:\\Program Files\\Norva\\ORB3\\Profile\\model.ini";
    // Every component differs in letter case from the directories and file the constructor
    // creates, so on a case-sensitive file system this spelling cannot be found by using it as it
    // stands.
    std::string mixedCasePath = "c:\\PROGRAM FILES\\norva\\orb3\\PROFILE\\MODEL.INI";
    std::string nativePath;

    Installation() {
        // Has to spell the same file as exactPath, with drive_c standing for C:, or stat and
        // ResolvePath would be compared on different files.
        nativePath = root.path() + "/drive_c/Program Files/Norva/ORB3/Profile/model.ini";
        std::filesystem::create_directories(std::filesystem::path(nativePath).parent_path());
        std::ofstream ini(nativePath);
        // Writes Section0 to Section3 with Setting0 to Setting11 each, valued 0, 7, 14 up to 77:
        // 168 bytes a section, 672 in all. The stream closes when the constructor returns, so the
        // text is on file before a benchmark reads it.
        for (int section = 0; section < 4; ++section) {
            ini << "[Section" << section << "]\r\n";
            for (int i = 0; i < 12; ++i)
                ini << "Setting" << i << "=" << i * 7 << "\r\n";
        }
    }
};

Installation& TheInstallation() {
    // Built on the first call, which each benchmark makes ahead of its timed loop, so creating the
    // files is not measured and later calls reuse them.
    static Installation installation;
    return installation;
}

void BM_StatNativePath(benchmark::State& state) {
    auto& installation = TheInstallation();
    for (auto _ : state) {
        struct stat info;
        benchmark::DoNotOptimize(stat(installation.nativePath.c_str(), &info));
    }
}
BENCHMARK(BM_StatNativePath);

void BM_ResolvePathExactCase(benchmark::State& state) {
    auto& installation = TheInstallation();
    for (auto _ : state)
        benchmark::DoNotOptimize(ResolvePath(installation.exactPath));
}
BENCHMARK(BM_ResolvePathExactCase);

void BM_ResolvePathMixedCase(benchmark::State& state) {
    auto& installation = TheInstallation();
    for (auto _ : state)
        benchmark::DoNotOptimize(ResolvePath(installation.mixedCasePath));
}
BENCHMARK(BM_ResolvePathMixedCase);

void BM_OpenAndReadIniFile(benchmark::State& state) {
    auto& installation = TheInstallation();
    char buffer[4096];
    for (auto _ : state) {
        // Opening and closing belong to the measured work. The 672-byte file fits the 4096-byte
        // buffer, so one read fetches it whole, with no parsing.
        int fd = open(installation.nativePath.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(read(fd, buffer, sizeof buffer));
        close(fd);
    }
}
BENCHMARK(BM_OpenAndReadIniFile);

void BM_GetPrivateProfileString(benchmark::State& state) {
    auto& installation = TheInstallation();
    char value[64];
    for (auto _ : state) {
        // Asks for the last key of the last section, value 77, so a search from the top of the
        // file has everything else ahead of it.
        benchmark::DoNotOptimize(GetPrivateProfileStringA("Section3", "Setting11", "", value, sizeof value,
                                                          installation.exactPath.c_str()));
    }
}
BENCHMARK(BM_GetPrivateProfileString);

} // namespace

int main(int argc, char** argv) {
    return orbbench::RunWithRatios(
        argc, argv,
        {{"ResolvePath exact case / stat", "BM_ResolvePathExactCase", "BM_StatNativePath", "", 0},
         {"ResolvePath mixed case / stat", "BM_ResolvePathMixedCase", "BM_StatNativePath", "", 0},
         {"GetPrivateProfileString / open and read", "BM_GetPrivateProfileString", "BM_OpenAndReadIniFile",
          "", 0}});
}
