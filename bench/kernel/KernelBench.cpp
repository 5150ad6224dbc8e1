// The cost of the host's locks and waits, against std::mutex (the peer) in the same run: a critical
// section, an unnamed and a named mutex taken and released, an auto-reset event set and taken, and a
// named section created and opened again.
#include "host/kernel/CriticalSection.h"
#include "host/kernel/Event.h"
#include "host/kernel/FileMapping.h"
#include "host/kernel/Mutex.h"
#include "host/kernel/Wait.h"

#include "testing/TempRoot.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

using namespace host;

void StdMutex(benchmark::State& state) {
    std::mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(StdMutex);

void CriticalSection(benchmark::State& state) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    for (auto _ : state) {
        EnterCriticalSection(&section);
        LeaveCriticalSection(&section);
    }
    DeleteCriticalSection(&section);
}
BENCHMARK(CriticalSection);

void TakeAndRelease(benchmark::State& state, const char* name) {
    orbtest::TempRoot root;
    UniqueHandle mutex(CreateMutexA(nullptr, FALSE, name));
    for (auto _ : state) {
        WaitForSingleObject(mutex.get(), INFINITE);
        ReleaseMutex(mutex.get());
    }
}
BENCHMARK_CAPTURE(TakeAndRelease, UnnamedMutex, nullptr);
BENCHMARK_CAPTURE(TakeAndRelease, NamedMutex, "ORBS_MUTEX_Page Printer");

void SetAndTake(benchmark::State& state, const char* name) {
    orbtest::TempRoot root;
    UniqueHandle event(CreateEventA(nullptr, FALSE, FALSE, name));
    for (auto _ : state) {
        SetEvent(event.get());
        WaitForSingleObject(event.get(), INFINITE);
    }
}
BENCHMARK_CAPTURE(SetAndTake, UnnamedEvent, nullptr);
BENCHMARK_CAPTURE(SetAndTake, NamedEvent, "orb wake");

// Opening the instance table again while it exists (each orbmon operation maps it anew).
void OpenNamedSection(benchmark::State& state) {
    orbtest::TempRoot root;
    UniqueHandle kept(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 58880, "OrbV3MapFile_Page_01"));
    for (auto _ : state) {
        UniqueHandle section(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "OrbV3MapFile_Page_01"));
        void* view = MapViewOfFile(section.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0);
        benchmark::DoNotOptimize(view);
        UnmapViewOfFile(view);
    }
}
BENCHMARK(OpenNamedSection);

} // namespace

BENCHMARK_MAIN();
