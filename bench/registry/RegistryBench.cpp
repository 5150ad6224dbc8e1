// The registry's cost: opening a key and reading a DWORD, against reading the same number from an INI
// file with the profile functions (the other place the system keeps its settings).
#include "host/base/Profile.h"
#include "host/registry/Registry.h"

#include "bench/ratio/RatioReporter.h"
#include "testing/TempRoot.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

using namespace host;

// A private installation with the value in both places: the key holds a few neighbours, the INI file
// a few sections, as a model's settings would.
struct Installation {
    orbtest::TempRoot root;
    std::string iniFile = root.path() + "/model.ini";

    Installation() {
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Norva\\ORB3", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr);
        for (DWORD i = 0; i < 8; ++i) {
            const std::string name = "Setting" + std::to_string(i);
            RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), sizeof i);
        }
        const DWORD log = 31;
        RegSetValueExA(key, "log", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&log), sizeof log);
        RegCloseKey(key);

        std::ofstream ini(iniFile);
        for (int section = 0; section < 4; ++section) {
            ini << "[Section" << section << "]\n";
            for (int i = 0; i < 8; ++i)
                ini << "Setting" << i << "=" << i << "\n";
        }
        ini << "[ORB3]\n";
        for (int i = 0; i < 8; ++i)
            ini << "Setting" << i << "=" << i << "\n";
        ini << "log=31\n";
    }
};

Installation& TheInstallation() {
    static Installation installation;
    return installation;
}

void BM_RegistryOpenKeyReadDword(benchmark::State& state) {
    TheInstallation();
    for (auto _ : state) {
        HKEY key = nullptr;
        DWORD log = 0, size = sizeof log;
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Norva\\ORB3", 0, KEY_READ, &key);
        RegQueryValueExA(key, "log", nullptr, nullptr, reinterpret_cast<BYTE*>(&log), &size);
        RegCloseKey(key);
        if (log != 31)
            state.SkipWithError("registry value lost");
        benchmark::DoNotOptimize(log);
    }
}
BENCHMARK(BM_RegistryOpenKeyReadDword);

void BM_RegistryReadDwordOfOpenKey(benchmark::State& state) {
    TheInstallation();
    HKEY key = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Norva\\ORB3", 0, KEY_READ, &key);
    for (auto _ : state) {
        DWORD log = 0, size = sizeof log;
        RegQueryValueExA(key, "log", nullptr, nullptr, reinterpret_cast<BYTE*>(&log), &size);
        benchmark::DoNotOptimize(log);
    }
    RegCloseKey(key);
}
BENCHMARK(BM_RegistryReadDwordOfOpenKey);

// The peer: the same number read from the INI file (the file is read afresh on every call).
void BM_ProfileReadInt(benchmark::State& state) {
    const std::string& file = TheInstallation().iniFile;
    for (auto _ : state) {
        UINT log = GetPrivateProfileIntA("ORB3", "log", 0, file.c_str());
        if (log != 31)
            state.SkipWithError("profile value lost");
        benchmark::DoNotOptimize(log);
    }
}
BENCHMARK(BM_ProfileReadInt);

} // namespace

int main(int argc, char** argv) {
    return orbbench::RunWithRatios(argc, argv,
                                   {{"registry open, read and close / INI read",
                                     "BM_RegistryOpenKeyReadDword", "BM_ProfileReadInt", "", 1.0},
                                    {"registry read of an open key / INI read",
                                     "BM_RegistryReadDwordOfOpenKey", "BM_ProfileReadInt", "", 0}});
}
