// orbstat: a printer's status as the status thread and the status model see it, once or on each change.
#include "tools/orbstat/DeviceOption.h"
#include "tools/orbstat/StatusText.h"

#include "monitor/bidi/CTwApiChannel.h"
#include "monitor/engine/CStatusThread.h"
#include "monitor/startup/CPrinterProfile.h"

#include "host/spooler/Spooler.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Set by SIGINT and SIGTERM: a watch ends, so that a --device printer is removed again.
volatile std::sig_atomic_t g_stop = 0;

const char* const kUsage =
    R"(usage: orbstat PRINTER [--model MODEL] [--watch] [--json] [--count N] [--poll MS] [--timeout S]
       orbstat --device DEVICE [options]
       orbstat --help

Prints the status of spooler printer PRINTER as the monitor decodes it: the status thread polls the
printer through the communication library and the status model decodes each status.

  --device DEVICE  the printer behind a device setting instead of a spooler printer:
                 snmp:HOST[:PORT][/COMMUNITY], ipp://HOST[:PORT]/PATH, ipps://..., orbsim:NAME
  --model MODEL  the model the printer must report (default: the model in its device ID)
  --watch        print each status that differs from the one printed before, until interrupted
  --json         one JSON object per line instead of KEY=VALUE words
  --count N      stop after N lines (with --watch)
  --poll MS      ask for a poll every MS milliseconds (default: the configured interval)
  --timeout S    give up after S seconds without a status (default 30; with --watch: no limit)
)";

int Fail(const std::string& what) {
    std::cerr << "orbstat: " << what << "\n";
    return 1;
}

host::LRESULT Plain(host::HWND hwnd, host::UINT msg, host::WPARAM w, host::LPARAM l) {
    return host::DefWindowProcA(hwnd, msg, w, l);
}

// The printer's port and driver from the spooler; false when there is no such printer.
bool SpoolerNames(const std::string& printer, std::string* port, std::string* driver) {
    host::HANDLE handle = nullptr;
    if (!host::OpenPrinterA(printer.c_str(), &handle, nullptr))
        return false;
    host::DWORD needed = 0;
    host::GetPrinterA(handle, 2, nullptr, 0, &needed);
    std::vector<host::BYTE> info(needed + 1);
    bool ok = needed > 0 && host::GetPrinterA(handle, 2, info.data(), needed, &needed);
    if (ok) {
        const auto* level2 = reinterpret_cast<const host::PRINTER_INFO_2A*>(info.data());
        *port = level2->pPortName != nullptr ? level2->pPortName : "";
        *driver = level2->pDriverName != nullptr ? level2->pDriverName : "";
    }
    host::ClosePrinter(handle);
    return ok;
}

// The model text of the printer's device ID; empty when it cannot be read.
std::string DeviceModel(const std::string& printer) {
    CTwApiChannel channel(1, printer.c_str(), 0, 0);
    int size = 0;
    if (channel.GetDeviceID(nullptr, &size) != kTwBufferTooSmall || size <= 0)
        return {};
    std::vector<char> id(static_cast<std::size_t>(size) + 1);
    if (channel.GetDeviceID(reinterpret_cast<host::BYTE*>(id.data()), &size) < 0)
        return {};
    const char* start = std::strstr(id.data(), "MDL:");
    const char* end = start != nullptr ? std::strchr(start, ';') : nullptr;
    return end != nullptr ? std::string(start + 4, end) : std::string();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string printer, model, device;
    bool watch = false, json = false;
    long count = 0, pollMs = 0, timeoutS = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto number = [&](long* into) {
            if (i + 1 >= args.size())
                return false;
            char* end = nullptr;
            *into = std::strtol(args[++i].c_str(), &end, 10);
            return *end == '\0' && *into >= 0;
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--watch") {
            watch = true;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--device" && i + 1 < args.size()) {
            device = args[++i];
        } else if (a == "--model" && i + 1 < args.size()) {
            model = args[++i];
        } else if (a == "--count" || a == "--poll" || a == "--timeout") {
            if (!number(a == "--count" ? &count : a == "--poll" ? &pollMs : &timeoutS))
                return Fail(a + ": needs a number");
        } else if (!a.empty() && a[0] != '-' && printer.empty()) {
            printer = a;
        } else {
            return Fail(a + ": unknown option; see orbstat --help");
        }
    }
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::unique_ptr<TransientDevicePrinter> transient;
    if (!device.empty() && !printer.empty())
        return Fail("a printer or --device, not both");
    if (!device.empty()) {
        transient = std::make_unique<TransientDevicePrinter>(device);
        if (!transient->ok())
            return Fail(device + ": cannot set up a printer for the device");
        printer = transient->printer();
    }
    if (printer.empty())
        return Fail("no printer; see orbstat --help");
    if (timeoutS < 0)
        timeoutS = watch ? 0 : 30;

    std::string port, driver;
    if (!SpoolerNames(printer, &port, &driver))
        return Fail(printer + ": no such printer");
    if (model.empty())
        model = DeviceModel(printer);
    if (model.empty())
        return Fail(printer + ": the printer gives no model; name it with --model");
    CPrinterProfile profile;
    profile.Build(nullptr, printer.c_str(), driver.c_str(), port.c_str(), model.c_str(), nullptr, nullptr);
    profile.SetTarget("", ("Software\\NORVA\\ORB3\\Driver\\" + driver).c_str());
    SetPrinterProfile(&profile);

    host::WNDCLASSA wc{};
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "OrbstatNotices";
    host::RegisterClassA(&wc);
    host::HWND window =
        host::CreateWindowExA(0, "OrbstatNotices", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    CStatusThread thread;
    thread.SetNotifyWindow(window);
    if (!thread.Initialize(&profile)) {
        int state = 0, result = 0;
        thread.GetStartResult(&state, &result);
        return Fail("the status thread does not start (state " + std::to_string(state) + ", result " +
                    std::to_string(result) + ")");
    }

    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto nextPoll = started + std::chrono::milliseconds(pollMs);
    std::string last;
    long printed = 0;
    while (g_stop == 0) {
        if (timeoutS > 0 && printed == 0 && Clock::now() - started > std::chrono::seconds(timeoutS)) {
            thread.StopThread(1);
            return Fail(printer + ": no status within " + std::to_string(timeoutS) + " s");
        }
        if (pollMs > 0 && Clock::now() >= nextPoll) {
            thread.ControlThread(2);
            nextPoll = Clock::now() + std::chrono::milliseconds(pollMs);
        }
        host::MSG m{};
        if (!host::PeekMessageA(&m, window, 0, 0, host::PM_REMOVE)) {
            host::MsgWaitForMultipleObjects(0, nullptr, host::FALSE, 20, host::QS_ALLINPUT);
            continue;
        }
        if (m.message != WM_STT_GET_STATUS)
            continue;
        int result = 0;
        std::unique_ptr<CStatusObject> object = thread.GetStatusObject(&result);
        if (object == nullptr)
            continue;
        StatusView view = ViewOf(*object, result);
        view.stateText = DeviceStateText(port);
        thread.ReleaseStatusObject(std::move(object));
        // The starting status says nothing about the printer.
        if (!view.decoded && view.status == CStatusThread::kStarting)
            continue;
        const std::string line = json ? StatusJson(view) : StatusLine(view);
        if (line == last)
            continue;
        std::cout << line << std::endl;
        last = line;
        ++printed;
        if (!watch || (count > 0 && printed >= count))
            break;
    }
    thread.StopThread(1);
    host::DestroyWindow(window);
    return 0;
}
