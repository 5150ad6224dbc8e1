// What the loader and the resource functions cost over what they rest on: GetProcAddress by ordinal
// and by name against dlsym on the same library, and LoadStringA against only converting the same text
// to the system code page.
#include "host/base/CodePage.h"
#include "host/base/module/Module.h"
#include "host/base/module/Resource.h"

#include "bench/ratio/RatioReporter.h"
#include "testing/TempRoot.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <string>

namespace {

using namespace host;

void BM_GetProcAddressByOrdinal(benchmark::State& state) {
    HMODULE module = LoadLibraryA(ORB_TEST_EXPORTS_MODULE);
    // MAKEINTRESOURCEA carries the ordinal 1000 in the pointer argument itself, so there is no
    // name string to compare. The module is loaded before the loop and freed after it, which
    // leaves only the lookup in the timing.
    for (auto _ : state)
        benchmark::DoNotOptimize(GetProcAddress(module, MAKEINTRESOURCEA(1000)));
    FreeLibrary(module);
}
BENCHMARK(BM_GetProcAddressByOrdinal);

void BM_GetProcAddressByName(benchmark::State& state) {
    HMODULE module = LoadLibraryA(ORB_TEST_EXPORTS_MODULE);
    // Looks up the same name in the same library as the dlsym peer, so the ratio shows what this
    // function adds to a plain symbol lookup.
    for (auto _ : state)
        benchmark::DoNotOptimize(GetProcAddress(module, "SubtractNumbers"));
    FreeLibrary(module);
}
BENCHMARK(BM_GetProcAddressByName);

void BM_DlsymPeer(benchmark::State& state) {
    // RTLD_NOW resolves the library's undefined symbols during dlopen, ahead of the timed loop.
    void* library = ::dlopen(ORB_TEST_EXPORTS_MODULE, RTLD_NOW | RTLD_LOCAL);
    for (auto _ : state)
        benchmark::DoNotOptimize(::dlsym(library, "SubtractNumbers"));
    ::dlclose(library);
}
BENCHMARK(BM_DlsymPeer);

void BM_LoadStringA(benchmark::State& state) {
    orbtest::TempRoot root;
    HMODULE module = LoadLibraryA(ORB_TEST_RESOURCE_LIBRARY);
    char buffer[256];
    // The size passed is the buffer's 256 characters, terminator included. String 3 has to stay
    // the same text as the literal in BM_ConversionPeer, or the ratio would compare different
    // lengths.
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadStringA(module, 3, buffer, sizeof buffer));
    FreeLibrary(module);
}
BENCHMARK(BM_LoadStringA);

void BM_ConversionPeer(benchmark::State& state) {
    const std::u16string text = u"A string longer than small buffers";
    char buffer[256];
    // The explicit length makes the call convert exactly the 34 UTF-16 units of the text and
    // append no terminator; the 256-byte buffer leaves ample room.
    for (auto _ : state)
        benchmark::DoNotOptimize(WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                                     buffer, sizeof buffer, nullptr, nullptr));
}
BENCHMARK(BM_ConversionPeer);

} // namespace

int main(int argc, char** argv) {
    // Both GetProcAddress rows divide by the one dlsym figure, so the ordinal row too is measured
    // against a lookup by name.
    return orbbench::RunWithRatios(
        argc, argv,
        {{"GetProcAddress by ordinal / dlsym", "BM_GetProcAddressByOrdinal", "BM_DlsymPeer", "", 0},
         {"GetProcAddress by name / dlsym", "BM_GetProcAddressByName", "BM_DlsymPeer", "", 0},
         {"LoadStringA / conversion", "BM_LoadStringA", "BM_ConversionPeer", "", 0}});
}
