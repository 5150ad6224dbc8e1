// Starting orbsim in a test's root, asking it, ending it by process id, and routing ports to it.
#include "outside/printer-sim/testing/SimProcess.h"

#include "outside/printer-sim/SimProtocol.h"

#include "host/kernel/Process.h"
#include "host/kernel/Wait.h"
#include "host/registry/UniqueKey.h"
#include "host/spooler/Spooler.h"

#include <chrono>
#include <thread>

namespace orbtest {

namespace {

// Gives tests a real orbsim process and a library port that leads to it. The constructor starts
// the program and polls it with State questions until it answers; Set and State then each ask over
// a fresh connection, and Stop ends the process through the handle kept from its start. RouteToSim
// is independent of that object: it writes the port's device into the registry and can add a
// spooler printer on the port.
void WriteText(const std::string& path, const char* name, const std::string& value) {
    host::UniqueKey key;
    host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, host::KEY_ALL_ACCESS,
                          nullptr, key.put(), nullptr);
    // The size of a REG_SZ value includes its terminating zero, hence the + 1.
    host::RegSetValueExA(key.get(), name, 0, host::REG_SZ, reinterpret_cast<const host::BYTE*>(value.c_str()),
                         static_cast<host::DWORD>(value.size() + 1));
}

} // namespace

SimProcess::SimProcess(std::string device, const std::vector<std::string>& args)
    : device_(std::move(device)) {
    std::string commandLine = std::string("\"") + ORBSIM_PROGRAM + "\" run " + device_;
    // Quoted so that an argument with blanks, such as "ORB Page 9", arrives as one word.
    for (const std::string& a : args)
        commandLine += " \"" + a + "\"";
    host::STARTUPINFOA startup{};
    host::PROCESS_INFORMATION information{};
    // On failure process_ stays null and answering_ false, so running() tells the test and Stop
    // has nothing to do.
    if (!host::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, host::FALSE, 0, nullptr, nullptr,
                              &startup, &information))
        return;
    process_ = information.hProcess;
    // Only the process handle is needed later; the thread handle would otherwise stay open.
    host::CloseHandle(information.hThread);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::int32_t result = 0;
        std::string answer;
        // Any answer proves that the printer is listening, so the result is not looked at. The
        // short timeout leaves room for many tries before the deadline.
        if (orbsim::Ask(device_, orbsim::FrameKind::State, {}, 500, &result, &answer)) {
            answering_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

SimProcess::~SimProcess() {
    Stop();
}

void SimProcess::Stop() {
    // Makes a second call harmless, for example the destructor's after an explicit Stop.
    if (process_ == nullptr)
        return;
    host::TerminateProcess(process_, 0);
    // Termination is asynchronous, so this waits up to 5 s for the process to be gone before its
    // handle is closed.
    host::WaitForSingleObject(process_, 5000);
    host::CloseHandle(process_);
    process_ = nullptr;
    answering_ = false;
}

bool SimProcess::Set(const std::vector<std::string>& assignments) {
    std::string body;
    for (const std::string& a : assignments)
        body += a + "\n";
    std::int32_t result = -1;
    std::string answer;
    return orbsim::Ask(device_, orbsim::FrameKind::Set, body, 3000, &result, &answer) && result == 0;
}

std::string SimProcess::State() {
    std::int32_t result = -1;
    std::string answer;
    // An empty string means that no answer came.
    return orbsim::Ask(device_, orbsim::FrameKind::State, {}, 3000, &result, &answer) ? answer
                                                                                      : std::string();
}

void RouteToSim(const std::string& port, const std::string& device, const std::string& printer) {
    WriteText("Software\\NORVA\\TWAPI\\Ports\\" + port, "Device", "orbsim:" + device);
    if (printer.empty())
        return;
    host::PRINTER_INFO_2A info = {};
    // The structure takes pointers to writable characters, so the names live in local strings that
    // outlast the AddPrinterA call.
    std::string name = printer, portName = port, driver = "ORB Driver";
    info.pPrinterName = name.data();
    info.pPortName = portName.data();
    info.pDriverName = driver.data();
    if (host::HANDLE added = host::AddPrinterA(nullptr, 2, reinterpret_cast<host::LPBYTE>(&info)))
        host::ClosePrinter(added);
}

} // namespace orbtest
