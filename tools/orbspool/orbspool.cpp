// orbspool: printers and jobs of the local spooler, from the command line.
#include "tools/orbspool/GenericModel.h"

#include "host/base/LastError.h"
#include "host/spooler/Spooler.h"

#include "tools/common/OptionTable.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The most pages one job may claim: far above any document a page printer is given, far below the
// counter's range, so that a mistyped count is refused rather than queued.
constexpr long long kMostPages = 100000;

const orbtool::OptionTable& Table() {
    static const orbtool::OptionTable table = [] {
        orbtool::OptionTable t("orbspool", "COMMAND [ARGUMENTS]", "Printers and jobs of the local spooler.");
        t.Command("add", "NAME --port PORT --driver DRIVER [--processor PROC] | NAME --device DEVICE",
                  "add a printer (with --device: as discover)", 1)
            .Command("discover", "NAME --device DEVICE [--port PORT] [--driver DRIVER]",
                     "add a printer for a device (snmp:HOST, ipp://HOST/PATH, orbsim:NAME),\n"
                     "its model from the device ID (printed); a model without a profile gets a generic one",
                     1)
            .Command("remove", "NAME", "remove a printer and its jobs", 1, 1)
            .Command("pause", "NAME", "pause a printer", 1, 1)
            .Command("resume", "NAME", "resume a printer", 1, 1)
            .Command("list", "", "printers: name, port, driver, status, jobs", 0, 0)
            .Command("jobs", "NAME",
                     "jobs of a printer: id, status, pages printed/total, machine, user,\ndocument", 1, 1)
            .Command("submit", "NAME FILE [--document DOC] [--machine \\\\PC] [--user USER] [--pages N]",
                     "queue FILE as a job of N pages (1 to " + std::to_string(kMostPages) +
                         ", default 1); prints its id",
                     2)
            .Command("finish", "NAME JOBID", "remove a finished job", 2, 2)
            .Epilogue(
                "The installation is $ORB_ROOT (default ~/.local/share/orb).\n"
                "Exit status: 0 on success; 1 when the spooler refuses or a file cannot be read; 2 for a\n"
                "wrong command line. Errors are written as \"orbspool: what\".");
        return t;
    }();
    return table;
}

int Fail(const std::string& what) {
    return Table().Fail(what);
}

// Holds a printer handle for one scope, so the early returns of the commands need no ClosePrinter
// of their own. The constructor reports no error: a caller must test handle for null before using
// it.
struct OpenPrinter {
    explicit OpenPrinter(const std::string& name) { host::OpenPrinterA(name.c_str(), &handle, nullptr); }
    ~OpenPrinter() {
        if (handle != nullptr)
            host::ClosePrinter(handle);
    }
    // A copy would close the same handle a second time.
    OpenPrinter(const OpenPrinter&) = delete;
    OpenPrinter& operator=(const OpenPrinter&) = delete;
    // The initializer runs before the constructor's body, so it does not overwrite the handle that
    // OpenPrinterA stores.
    host::HANDLE handle = nullptr;
};

int Add(const std::vector<std::string>& args) {
    std::string port, driver, processor, device;
    orbtool::OptionTable options = Table().ForCommand("add");
    options.Value("--port", "PORT", "", &port)
        .Value("--driver", "DRIVER", "", &driver)
        .Value("--processor", "PROC", "", &processor)
        .Value("--device", "DEVICE", "", &device);
    std::vector<std::string> names;
    if (auto exit = options.Parse(args, names))
        return *exit;
    if (names.size() != 1)
        return options.Misuse("one printer name is needed");
    const std::string& name = names[0];
    if (!device.empty()) {
        std::map<std::string, std::string> settings{{"device", device}, {"port", port}, {"driver", driver}};
        return DiscoverPrinter(name, settings);
    }
    if (port.empty() || driver.empty())
        return options.Misuse("--port and --driver are needed");
    host::PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<char*>(name.c_str());
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = processor.data();
    host::HANDLE printer = host::AddPrinterA(nullptr, 2, reinterpret_cast<host::LPBYTE>(&info));
    if (printer == nullptr)
        return Fail("cannot add '" + name + "': error " + std::to_string(host::GetLastError()));
    host::ClosePrinter(printer);
    return 0;
}

int Discover(const std::vector<std::string>& args) {
    std::string port, driver, device;
    orbtool::OptionTable options = Table().ForCommand("discover");
    options.Value("--device", "DEVICE", "", &device)
        .Value("--port", "PORT", "", &port)
        .Value("--driver", "DRIVER", "", &driver);
    std::vector<std::string> names;
    if (auto exit = options.Parse(args, names))
        return *exit;
    if (names.size() != 1)
        return options.Misuse("one printer name is needed");
    if (device.empty())
        return options.Misuse("--device is needed");
    std::map<std::string, std::string> settings{{"device", device}, {"port", port}, {"driver", driver}};
    return DiscoverPrinter(names[0], settings);
}

int List() {
    host::DWORD needed = 0, returned = 0;
    // The first call has no buffer and serves to learn the size in bytes; the second one fills a
    // buffer of that size.
    host::EnumPrintersA(host::PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
    std::vector<host::BYTE> buffer(needed);
    // A failure with a needed size of 0 means that there are no printers, which is an empty list
    // and exit status 0.
    if (!host::EnumPrintersA(host::PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned))
        return needed == 0 ? 0 : Fail("cannot list the printers");
    // The records sit at the start of the buffer and their text pointers lead into the same block,
    // so it must stay alive while they are printed.
    const auto* printers = reinterpret_cast<const host::PRINTER_INFO_2A*>(buffer.data());
    for (host::DWORD i = 0; i < returned; ++i) {
        const auto& p = printers[i];
        std::printf("%s\t%s\t%s\t%s\t%u\n", p.pPrinterName, p.pPortName, p.pDriverName,
                    (p.Status & host::PRINTER_STATUS_PAUSED) ? "paused" : "ready", p.cJobs);
    }
    return 0;
}

int Jobs(const std::string& name) {
    OpenPrinter printer(name);
    if (printer.handle == nullptr)
        return Fail("no printer '" + name + "'");
    host::DWORD needed = 0, returned = 0;
    // Asks for up to 65535 jobs from the first position on, as level 1 records. As in List, this
    // call only finds the size.
    host::EnumJobsA(printer.handle, 0, 0xFFFF, 1, nullptr, 0, &needed, &returned);
    std::vector<host::BYTE> buffer(needed);
    // Unlike in List, a failure here is an error whatever the size, so a printer without jobs
    // depends on the call succeeding with no records.
    if (!host::EnumJobsA(printer.handle, 0, 0xFFFF, 1, buffer.data(), needed, &needed, &returned))
        return Fail("cannot list the jobs of '" + name + "'");
    const auto* jobs = reinterpret_cast<const host::JOB_INFO_1A*>(buffer.data());
    for (host::DWORD i = 0; i < returned; ++i) {
        const auto& j = jobs[i];
        // Only the printing bit is looked at; a job in some other state is shown as "queued".
        std::printf("%u\t%s\t%u/%u\t%s\t%s\t%s\n", j.JobId,
                    (j.Status & host::JOB_STATUS_PRINTING) ? "printing" : "queued", j.PagesPrinted,
                    j.TotalPages, j.pMachineName, j.pUserName, j.pDocument);
    }
    return 0;
}

int Submit(const std::vector<std::string>& args) {
    // Not given (or given empty): the file's name, this computer and the logged-on user.
    std::string document, machine, owner;
    long long pages = 1;
    orbtool::OptionTable options = Table().ForCommand("submit");
    options.Value("--document", "DOC", "", &document)
        .Value("--machine", "\\\\PC", "", &machine)
        .Value("--user", "USER", "", &owner)
        .Number("--pages", "N", "", 1, kMostPages, &pages);
    std::vector<std::string> operands;
    if (auto exit = options.Parse(args, operands))
        return *exit;
    if (operands.size() != 2)
        return options.Misuse("a printer name and one file are needed");
    const std::string& name = operands[0];
    const std::string& file = operands[1];
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Fail("cannot read '" + file + "'");
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    OpenPrinter printer(name);
    if (printer.handle == nullptr)
        return Fail("no printer '" + name + "'");
    char computer[host::MAX_COMPUTERNAME_LENGTH + 1] = {};
    host::DWORD size = sizeof computer;
    host::GetComputerNameA(computer, &size);
    char user[257] = {};
    size = sizeof user;
    host::GetUserNameA(user, &size);
    if (machine.empty())
        machine = std::string("\\\\") + computer;
    if (owner.empty())
        owner = user;
    if (document.empty())
        document = file;
    const host::DWORD id = host::SubmitJobAs(printer.handle, document.c_str(), machine.c_str(), owner.c_str(),
                                             static_cast<host::DWORD>(pages), data.data(),
                                             static_cast<host::DWORD>(data.size()));
    if (id == 0)
        return Fail("cannot queue the job");
    std::printf("%u\n", id);
    return 0;
}

int Control(const std::string& command, const std::vector<std::string>& args) {
    const std::string& name = args[0];
    std::optional<long long> job;
    if (command == "finish" && !(job = orbtool::ParseInteger(args[1], 1, 0xFFFFFFFF)))
        return Table().Misuse("finish: '" + args[1] + "' is not a job id");
    OpenPrinter printer(name);
    if (printer.handle == nullptr)
        return Fail("no printer '" + name + "'");
    bool done = false;
    if (command == "pause")
        done = host::SetPrinterA(printer.handle, 0, nullptr, host::PRINTER_CONTROL_PAUSE);
    else if (command == "resume")
        done = host::SetPrinterA(printer.handle, 0, nullptr, host::PRINTER_CONTROL_RESUME);
    else if (command == "remove")
        done = host::DeletePrinter(printer.handle);
    else if (command == "finish")
        done = host::SetJobA(printer.handle, static_cast<host::DWORD>(*job), 0, nullptr,
                             host::JOB_CONTROL_DELETE);
    return done ? 0 : Fail(command + " failed for '" + name + "'");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> operands;
    if (auto exit = Table().Parse(argc, argv, operands))
        return *exit;
    const std::string command = operands[0];
    const std::vector<std::string> args(operands.begin() + 1, operands.end());
    if (command == "add")
        return Add(args);
    if (command == "discover")
        return Discover(args);
    if (command == "list")
        return List();
    if (command == "submit")
        return Submit(args);
    if (command == "jobs")
        return Jobs(args[0]);
    return Control(command, args);
}
