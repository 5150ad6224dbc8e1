// Reading a command file of one long line (1, 16 and 64 MB) against reading the same file in plain
// chunks, the least any reader must do. Equal ratios at every size show a read in linear time.
#include "monitor/startup/CCommandLine.h"

#include "bench/ratio/RatioReporter.h"
#include "host/base/Files.h"
#include "host/base/Handle.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A file of `megabytes` MB in one line, ending with an option line; made once per size.
std::string LongLineFile(int megabytes) {
    const std::string path =
        std::string(std::getenv("ORB_ROOT")) + "/long" + std::to_string(megabytes) + ".tmp";
    if (!std::filesystem::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        const std::string chunk(1 << 20, 'x');
        for (int i = 0; i < megabytes; ++i)
            out << chunk;
        out << "\r\n/P \"Tail\"\r\n";
    }
    return path;
}

void PlainRead(benchmark::State& state) {
    const std::string path = LongLineFile(static_cast<int>(state.range(0)));
    static char chunk[16384];
    for (auto _ : state) {
        host::UniqueHandle file(host::CreateFileA(path.c_str(), host::GENERIC_READ, host::FILE_SHARE_READ,
                                                  nullptr, host::OPEN_EXISTING, host::FILE_ATTRIBUTE_NORMAL,
                                                  nullptr));
        host::DWORD got = 0;
        while (host::ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
            benchmark::DoNotOptimize(chunk[0]);
    }
}
BENCHMARK(PlainRead)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void ReadCommandFile(benchmark::State& state) {
    const std::string path = LongLineFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CCommandLine options;
        std::strncpy(options.m_szReadFile, path.c_str(), sizeof options.m_szReadFile - 1);
        if (options.ReadCommandFile() != 1 || std::strcmp(options.m_szPrinterName, "Tail") != 0)
            state.SkipWithError("the file was not read to its end");
    }
}
BENCHMARK(ReadCommandFile)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    char root[] = "/tmp/orb-bench-startup-XXXXXX";
    if (mkdtemp(root) == nullptr)
        return 1;
    setenv("ORB_ROOT", root, 1);
    const int result = orbbench::RunWithRatios(
        argc, argv,
        {{"command file of 1 MB / plain read", "ReadCommandFile/1", "PlainRead/1", ""},
         {"command file of 16 MB / plain read", "ReadCommandFile/16", "PlainRead/16", ""},
         {"command file of 64 MB / plain read", "ReadCommandFile/64", "PlainRead/64", ""}});
    std::filesystem::remove_all(root);
    return result;
}
