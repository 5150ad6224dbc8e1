// orbstat: a printer's status as the status thread and the status model see it, once or on each change.
#include "tools/orbstat/DeviceOption.h"
#include "tools/orbstat/StatusSheet.h"
#include "tools/orbstat/StatusText.h"

#include "tools/common/OptionTable.h"

#include "monitor/bidi/CTwApiChannel.h"
#include "monitor/engine/CStatusThread.h"
#include "monitor/startup/CPrinterProfile.h"

#include "host/base/module/Module.h"
#include "host/spooler/Spooler.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"

#include <chrono>
#include <csignal>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Exit statuses besides the shared ones (orbstat(1) documents them).
constexpr int kExitNoStatus = 3; // the printer gave no status: unreachable, another model, no answer in time
constexpr int kExitNoSuchPrinter = 4; // the spooler has no such printer

// Set by SIGINT and SIGTERM: a watch ends, so that a --device printer is removed again.
volatile std::sig_atomic_t g_stop = 0;

// The main loop takes its messages from the queue and never dispatches them, so status notices do
// not pass through here; the window class still needs a procedure.
host::LRESULT Plain(host::HWND hwnd, host::UINT msg, host::WPARAM w, host::LPARAM l) {
    return host::DefWindowProcA(hwnd, msg, w, l);
}

// The printer's port and driver from the spooler; false when there is no such printer.
bool SpoolerNames(const std::string& printer, std::string* port, std::string* driver) {
    host::HANDLE handle = nullptr;
    if (!host::OpenPrinterA(printer.c_str(), &handle, nullptr))
        return false;
    host::DWORD needed = 0;
    // The first call has no buffer and only learns the size; the second fills the buffer. The
    // spare byte keeps the vector from being empty when the size comes back as 0.
    host::GetPrinterA(handle, 2, nullptr, 0, &needed);
    std::vector<host::BYTE> info(needed + 1);
    bool ok = needed > 0 && host::GetPrinterA(handle, 2, info.data(), needed, &needed);
    if (ok) {
        // The names are pointers into `info`, so they are copied out before the buffer goes; a
        // null name becomes an empty string.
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
    // A call without a buffer is expected to answer "too small" and set the size. Another answer
    // means that there is no ID to read.
    if (channel.GetDeviceID(nullptr, &size) != kTwBufferTooSmall || size <= 0)
        return {};
    // The extra zero byte ends the text for strstr and strchr even if the ID fills the rest of the
    // buffer.
    std::vector<char> id(static_cast<std::size_t>(size) + 1);
    if (channel.GetDeviceID(reinterpret_cast<host::BYTE*>(id.data()), &size) < 0)
        return {};
    // Takes what lies between "MDL:" and the next semicolon: "MDL:NV-5000;" gives "NV-5000". An
    // entry without its semicolon counts as no model.
    const char* start = std::strstr(id.data(), "MDL:");
    const char* end = start != nullptr ? std::strchr(start, ';') : nullptr;
    return end != nullptr ? std::string(start + 4, end) : std::string();
}

// The model's resource library, loaded as data (only its texts are read) for the life of the object;
// null when there is none.
class ResourceLibrary {
public:
    explicit ResourceLibrary(const char* path)
        : module_(path != nullptr && *path != '\0'
                      ? host::LoadLibraryExA(path, nullptr, host::LOAD_LIBRARY_AS_DATAFILE)
                      : nullptr) {}
    ~ResourceLibrary() {
        if (module_ != nullptr)
            host::FreeLibrary(module_);
    }
    // A copy would hold the same handle and free the library twice.
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;
    host::HMODULE get() const { return module_; }

private:
    host::HMODULE module_;
};

// Prints the status sheet of `view`: 0, or the exit status of a failure (reported).
int PrintSheet(orbtool::OptionTable& table, const std::string& printer, const std::string& driver,
               const StatusView& view) {
    // The driver's settings and sheetprt are both looked up before anything is run, so each
    // missing piece gets its own message.
    SheetDriver sheetDriver;
    if (!ReadSheetDriver(driver, sheetDriver))
        return table.Fail(printer + ": its driver " + driver + " names no configuration file (DriverConfig)");
    const std::string sheetprt = FindSheetPrt();
    if (sheetprt.empty())
        return table.Fail("sheetprt is not installed beside orbstat");
    std::string error;
    const int exit = RunSheetPrt(sheetprt, StatusSheetSettings(sheetDriver, printer, view), error);
    if (exit < 0)
        return table.Fail(error);
    // sheetprt's own exit code goes into the message only; orbstat ends with the status that Fail
    // gives.
    if (exit != 0)
        return table.Fail("sheetprt ended with " + std::to_string(exit));
    return orbtool::kExitSuccess;
}

} // namespace

// Checks the command line, finds or makes the printer, builds its profile and starts the status
// thread. The loop then takes the thread's notices from a hidden window and prints statuses until
// one is out, the count is reached, the time is up or a signal comes. The sheet is printed last,
// once the thread has stopped.
int main(int argc, char** argv) {
    std::string model, device;
    bool watch = false, json = false, sheet = false;
    // -1 marks a timeout that was not given, because 0 is a valid value meaning no limit. A count
    // of 0 sets no limit either, and a poll time of 0 leaves polling to the configured interval.
    long long count = 0, pollMs = 0, timeoutS = -1;
    orbtool::OptionTable table(
        "orbstat", "PRINTER|--device DEVICE [--model MODEL] [--watch] [--json] [--sheet] [--count N] [--poll MS]\n"
        "       [--timeout S]",
        "Prints the status of spooler printer PRINTER as the monitor decodes it: the status thread polls "
        "the\n"
        "printer through the communication library and the status model decodes each status.");
    table
        .Value("--device", "DEVICE",
               "the printer behind a device setting instead of a spooler printer:\n"
               "snmp:HOST[:PORT][/COMMUNITY], ipp://HOST[:PORT]/PATH, ipps://..., orbsim:NAME",
               &device)
        .Value("--model", "MODEL", "the model the printer must report (default: the model in its device ID)",
               &model)
        .Flag("--watch", "print each status that differs from the one printed before, until\ninterrupted",
              &watch)
        .Flag("--json", "one JSON object per line instead of KEY=VALUE words", &json)
        .Flag("--sheet", "also print the printer's status sheet from the status read (with sheetprt)", &sheet)
        .Number("--count", "N", "stop after N lines (with --watch)", 0, 1000000000, &count)
        .Number("--poll", "MS", "ask for a poll every MS milliseconds (default: the configured interval)", 0,
                86400000, &pollMs)
        .Number("--timeout", "S",
                "give up after S seconds without a status (default 30; with --watch: no\nlimit)", 0, 86400,
                &timeoutS)
        .Epilogue(
            "Exit status: 0 a status was read (with --watch: the last one printed); 1 orbstat failed (the\n"
            "status thread does not start); 2 a wrong command line; 3 no status: the printer cannot be\n"
            "reached, reports another model or gives no status within --timeout (the status thread's own\n"
            "status is printed when there is one); 4 no such printer. With --sheet, 1 also when the sheet\n"
            "could not be printed. See orbstat(1) for the JSON lines.");
    std::vector<std::string> operands;
    if (auto exit = table.Parse(argc, argv, operands))
        return *exit;
    if (!device.empty() && !operands.empty())
        return table.Misuse("a printer or --device, not both");
    if (device.empty() && operands.size() != 1)
        return table.Misuse(operands.empty() ? "no printer" : "one printer at a time");
    if (sheet && watch)
        return table.Misuse("--sheet prints one status: not with --watch");
    // Installed before the device's printer is made, so that an interrupt during the set-up does
    // not end the process with that printer left behind. The handlers set the flag and nothing
    // else; the loop notices it and the normal clean-up follows.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    // Declared ahead of the profile, the resources and the thread, so it is destroyed after them,
    // on the early returns too: the printer outlasts what uses it.
    std::unique_ptr<TransientDevicePrinter> transient;
    std::string printer = device.empty() ? operands[0] : std::string();
    if (!device.empty()) {
        transient = std::make_unique<TransientDevicePrinter>(device);
        if (!transient->ok())
            return table.Fail(device + ": cannot set up a printer for the device");
        printer = transient->printer();
    }
    if (timeoutS < 0)
        timeoutS = watch ? 0 : 30;

    std::string port, driver;
    if (!SpoolerNames(printer, &port, &driver)) {
        table.Fail(printer + ": no such printer");
        return kExitNoSuchPrinter;
    }
    // With --model the device is not asked here, so a printer that does not answer still gets as
    // far as the status thread and its own status can be printed.
    if (model.empty())
        model = DeviceModel(printer);
    if (model.empty()) {
        table.Fail(printer + ": the printer gives no model; name it with --model");
        return kExitNoStatus;
    }
    CPrinterProfile profile;
    profile.Build(nullptr, printer.c_str(), driver.c_str(), port.c_str(), model.c_str(), nullptr, nullptr);
    profile.SetTarget("", ("Software\\NORVA\\ORB3\\Driver\\" + driver).c_str());
    // The status titles come from the model's resource library; without one they stay empty.
    const ResourceLibrary resources(profile.m_szResourcePath);
    // The profile gets the bare handle. `resources` keeps the library loaded and, declared before
    // `thread`, is released after it.
    profile.m_hResource = resources.get();
    // Hands out the address of a local object, which has to stay alive as long as the status
    // thread runs.
    SetPrinterProfile(&profile);

    host::WNDCLASSA wc{};
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "OrbstatNotices";
    host::RegisterClassA(&wc);
    host::HWND window =
        host::CreateWindowExA(0, "OrbstatNotices", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    CStatusThread thread;
    // Set before the thread starts, so that its first notices already have a window to go to.
    thread.SetNotifyWindow(window);
    if (!thread.Initialize(&profile)) {
        int state = 0, result = 0;
        thread.GetStartResult(&state, &result);
        return table.Fail("the status thread does not start (state " + std::to_string(state) + ", result " +
                          std::to_string(result) + ")");
    }

    using Clock = std::chrono::steady_clock;
    // A steady clock, so that setting the system time neither cuts the timeout short nor stretches
    // it.
    const auto started = Clock::now();
    auto nextPoll = started + std::chrono::milliseconds(pollMs);
    std::string last;
    StatusView sheetView;
    long long printed = 0;
    bool lastDecoded = false;
    while (g_stop == 0) {
        // The limit holds only until the first line is printed: a watch with --timeout 60 runs on
        // after that. The starting status is not printed and so does not stop the count.
        if (timeoutS > 0 && printed == 0 && Clock::now() - started > std::chrono::seconds(timeoutS)) {
            thread.StopThread(1);
            table.Fail(printer + ": no status within " + std::to_string(timeoutS) + " s");
            return kExitNoStatus;
        }
        if (pollMs > 0 && Clock::now() >= nextPoll) {
            thread.ControlThread(2);
            // Counted from now and not from the time that was due, so a late round is followed by
            // one poll and not by several to catch up.
            nextPoll = Clock::now() + std::chrono::milliseconds(pollMs);
        }
        host::MSG m{};
        if (!host::PeekMessageA(&m, window, 0, 0, host::PM_REMOVE)) {
            // Waits at most 20 ms for a message, which bounds how late an idle loop notices a
            // signal, the timeout or the next poll.
            host::MsgWaitForMultipleObjects(0, nullptr, host::FALSE, 20, host::QS_ALLINPUT);
            continue;
        }
        if (m.message != WM_STT_GET_STATUS)
            continue;
        int result = 0;
        std::unique_ptr<CStatusObject> object = thread.GetStatusObject(&result);
        if (object == nullptr)
            continue;
        // The view takes what it needs from the object before the object is handed back below;
        // after the move the object must not be used.
        StatusView view = ViewOf(*object, result, printer, resources.get());
        view.stateText = DeviceStateText(port);
        thread.ReleaseStatusObject(std::move(object));
        // The starting status says nothing about the printer.
        if (!view.decoded && view.status == CStatusThread::kStarting)
            continue;
        // Without a watch the first printed status ends the loop, so this is the status just
        // shown. One that is not decoded ends the run before the sheet.
        if (sheet && view.decoded)
            sheetView = view;
        // Built while the view still has its time, which is cleared next for the comparison. The
        // comparison uses the JSON form for both outputs, so two lines of words can look alike
        // when only the title or the state text changed.
        const std::string line = json ? StatusJson(view) : StatusLine(view);
        view.time.clear(); // a status read again later is the same status
        const std::string seen = StatusJson(view);
        if (seen == last)
            continue;
        // endl flushes, so a program reading through a pipe gets each line as it happens.
        std::cout << line << std::endl;
        last = seen;
        lastDecoded = view.decoded;
        ++printed;
        if (!watch || (count > 0 && printed >= count))
            break;
    }
    // The thread goes first, since it sends its notices to this window.
    thread.StopThread(1);
    host::DestroyWindow(window);
    // The last printed status decides: a watch that ends on an undecoded one, or is interrupted
    // before printing any, gives this exit status too.
    if (!lastDecoded)
        return kExitNoStatus;
    if (sheet)
        return PrintSheet(table, printer, driver, sheetView);
    return orbtool::kExitSuccess;
}
