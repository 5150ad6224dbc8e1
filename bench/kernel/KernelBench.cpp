// The cost of the host's locks and waits against the standard library's in the same run: a critical
// section and an unnamed and a named mutex taken and released against std::mutex, an auto-reset event
// set and taken against a flag under a condition variable, and a named section opened and mapped again
// against opening and mapping a file of its size.
#include "host/kernel/CriticalSection.h"
#include "host/kernel/Event.h"
#include "host/kernel/FileMapping.h"
#include "host/kernel/Mutex.h"
#include "host/kernel/Wait.h"

#include "bench/ratio/RatioReporter.h"
#include "testing/TempRoot.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>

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

// The peer of an auto-reset event: a flag set and taken under a mutex, with a condition variable.
void StdConditionFlag(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable changed;
    bool set = false;
    for (auto _ : state) {
        {
            std::lock_guard lock(mutex);
            set = true;
        }
        changed.notify_one();
        std::unique_lock lock(mutex);
        changed.wait(lock, [&set] { return set; });
        set = false;
    }
}
BENCHMARK(StdConditionFlag);

constexpr std::size_t kInstanceTableSize = 58880;

// Opening the instance table again while it exists (each orbmon operation maps it anew).
void OpenNamedSection(benchmark::State& state) {
    orbtest::TempRoot root;
    UniqueHandle kept(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kInstanceTableSize,
                                         "OrbV3MapFile_Page_01"));
    for (auto _ : state) {
        UniqueHandle section(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "OrbV3MapFile_Page_01"));
        void* view = MapViewOfFile(section.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0);
        benchmark::DoNotOptimize(view);
        UnmapViewOfFile(view);
    }
}
BENCHMARK(OpenNamedSection);

// The peer: a file of the table's size opened and mapped again.
void OpenAndMapFile(benchmark::State& state) {
    orbtest::TempRoot root;
    const std::string path = root.path() + "/table";
    const int created = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (created < 0 || ftruncate(created, kInstanceTableSize) != 0) {
        state.SkipWithError("cannot create the file");
        return;
    }
    close(created);
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        void* view = mmap(nullptr, kInstanceTableSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        benchmark::DoNotOptimize(view);
        munmap(view, kInstanceTableSize);
        close(fd);
    }
}
BENCHMARK(OpenAndMapFile);

} // namespace

int main(int argc, char** argv) {
    return orbbench::RunWithRatios(
        argc, argv,
        {{"critical section / std::mutex", "CriticalSection", "StdMutex", "", 0},
         {"unnamed mutex / std::mutex", "TakeAndRelease/UnnamedMutex", "StdMutex", "", 5},
         {"named mutex / std::mutex", "TakeAndRelease/NamedMutex", "StdMutex", "", 15},
         {"unnamed event / condition flag", "SetAndTake/UnnamedEvent", "StdConditionFlag", "", 5},
         {"named event / condition flag", "SetAndTake/NamedEvent", "StdConditionFlag", "", 15},
         {"named section open and map / file open and mmap", "OpenNamedSection", "OpenAndMapFile", "", 0}});
}
