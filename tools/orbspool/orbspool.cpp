// orbspool: printers and jobs of the local spooler, from the command line.
#include "tools/orbspool/GenericModel.h"

#include "host/base/LastError.h"
#include "host/spooler/Spooler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

const char kUsage[] = R"(usage: orbspool COMMAND ...

  add NAME --port PORT --driver DRIVER [--processor PROC]   add a printer
  add NAME --device DEVICE [--port PORT] [--driver DRIVER]  the same as discover
  discover NAME --device DEVICE [--port PORT] [--driver DRIVER]
                                                            add a printer for a device (snmp:HOST, ipp://HOST/PATH,
                                                            orbsim:NAME), its model from the device ID (printed);
                                                            a model without a profile gets a generic one
  remove NAME                                               remove a printer and its jobs
  pause NAME | resume NAME                                  pause or resume a printer
  list                                                      printers: name, port, driver, status, jobs
  jobs NAME                                                 jobs of a printer: id, status, pages, machine, user, document
  submit NAME FILE [--document DOC] [--machine \\PC] [--user USER] [--pages N]
                                                            queue FILE as a job (prints its id)
  finish NAME JOBID                                         remove a finished job

The installation is $ORB_ROOT (default ~/.local/share/orb).
Exit status: 0 on success, 1 on an error (written as "orbspool: what").
)";

int Fail(const std::string& what) {
    std::fprintf(stderr, "orbspool: %s\n", what.c_str());
    return 1;
}

// "--name value" pairs after the positional arguments.
bool ParseOptions(const std::vector<std::string>& args, std::size_t from,
                  std::map<std::string, std::string>& out, std::string& error) {
    for (std::size_t i = from; i < args.size(); i += 2) {
        if (args[i].rfind("--", 0) != 0 || i + 1 >= args.size()) {
            error = "bad option '" + args[i] + "'";
            return false;
        }
        out[args[i].substr(2)] = args[i + 1];
    }
    return true;
}

struct OpenPrinter {
    explicit OpenPrinter(const std::string& name) { host::OpenPrinterA(name.c_str(), &handle, nullptr); }
    ~OpenPrinter() {
        if (handle != nullptr)
            host::ClosePrinter(handle);
    }
    OpenPrinter(const OpenPrinter&) = delete;
    OpenPrinter& operator=(const OpenPrinter&) = delete;
    host::HANDLE handle = nullptr;
};

int Add(const std::vector<std::string>& args) {
    std::map<std::string, std::string> options;
    std::string error;
    if (args.size() < 2 || !ParseOptions(args, 2, options, error))
        return Fail(error.empty() ? "add needs a printer name" : error);
    if (!options["device"].empty())
        return DiscoverPrinter(args[1], options);
    if (options["port"].empty() || options["driver"].empty())
        return Fail("add needs --port and --driver");
    host::PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<char*>(args[1].c_str());
    info.pPortName = options["port"].data();
    info.pDriverName = options["driver"].data();
    info.pPrintProcessor = options["processor"].data();
    host::HANDLE printer = host::AddPrinterA(nullptr, 2, reinterpret_cast<host::LPBYTE>(&info));
    if (printer == nullptr)
        return Fail("cannot add '" + args[1] + "': error " + std::to_string(host::GetLastError()));
    host::ClosePrinter(printer);
    return 0;
}

int Discover(const std::vector<std::string>& args) {
    std::map<std::string, std::string> options;
    std::string error;
    if (args.size() < 2 || !ParseOptions(args, 2, options, error))
        return Fail(error.empty() ? "discover needs a printer name" : error);
    return DiscoverPrinter(args[1], options);
}

int List() {
    host::DWORD needed = 0, returned = 0;
    host::EnumPrintersA(host::PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
    std::vector<host::BYTE> buffer(needed);
    if (!host::EnumPrintersA(host::PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned))
        return needed == 0 ? 0 : Fail("cannot list the printers");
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
    host::EnumJobsA(printer.handle, 0, 0xFFFF, 1, nullptr, 0, &needed, &returned);
    std::vector<host::BYTE> buffer(needed);
    if (!host::EnumJobsA(printer.handle, 0, 0xFFFF, 1, buffer.data(), needed, &needed, &returned))
        return Fail("cannot list the jobs of '" + name + "'");
    const auto* jobs = reinterpret_cast<const host::JOB_INFO_1A*>(buffer.data());
    for (host::DWORD i = 0; i < returned; ++i) {
        const auto& j = jobs[i];
        std::printf("%u\t%s\t%u/%u\t%s\t%s\t%s\n", j.JobId,
                    (j.Status & host::JOB_STATUS_PRINTING) ? "printing" : "queued", j.PagesPrinted,
                    j.TotalPages, j.pMachineName, j.pUserName, j.pDocument);
    }
    return 0;
}

int Submit(const std::vector<std::string>& args) {
    std::map<std::string, std::string> options;
    std::string error;
    if (args.size() < 3 || !ParseOptions(args, 3, options, error))
        return Fail(error.empty() ? "submit needs a printer name and a file" : error);
    std::ifstream in(args[2], std::ios::binary);
    if (!in)
        return Fail("cannot read '" + args[2] + "'");
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    OpenPrinter printer(args[1]);
    if (printer.handle == nullptr)
        return Fail("no printer '" + args[1] + "'");
    char computer[host::MAX_COMPUTERNAME_LENGTH + 1] = {};
    host::DWORD size = sizeof computer;
    host::GetComputerNameA(computer, &size);
    char user[257] = {};
    size = sizeof user;
    host::GetUserNameA(user, &size);
    const std::string machine =
        options.count("machine") ? options["machine"] : std::string("\\\\") + computer;
    const std::string owner = options.count("user") ? options["user"] : std::string(user);
    const std::string document = options.count("document") ? options["document"] : args[2];
    const unsigned long pages =
        options.count("pages") ? std::strtoul(options["pages"].c_str(), nullptr, 10) : 1;
    const host::DWORD id = host::SubmitJobAs(printer.handle, document.c_str(), machine.c_str(), owner.c_str(),
                                             static_cast<host::DWORD>(pages), data.data(),
                                             static_cast<host::DWORD>(data.size()));
    if (id == 0)
        return Fail("cannot queue the job");
    std::printf("%u\n", id);
    return 0;
}

int Control(const std::string& command, const std::vector<std::string>& args) {
    OpenPrinter printer(args[1]);
    if (printer.handle == nullptr)
        return Fail("no printer '" + args[1] + "'");
    bool done = false;
    if (command == "pause")
        done = host::SetPrinterA(printer.handle, 0, nullptr, host::PRINTER_CONTROL_PAUSE);
    else if (command == "resume")
        done = host::SetPrinterA(printer.handle, 0, nullptr, host::PRINTER_CONTROL_RESUME);
    else if (command == "remove")
        done = host::DeletePrinter(printer.handle);
    else if (command == "finish") {
        if (args.size() < 3)
            return Fail("finish needs a job id");
        done = host::SetJobA(printer.handle,
                             static_cast<host::DWORD>(std::strtoul(args[2].c_str(), nullptr, 10)), 0, nullptr,
                             host::JOB_CONTROL_DELETE);
    }
    return done ? 0 : Fail(command + " failed for '" + args[1] + "'");
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Fail("a command is needed (see --help)");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "add")
        return Add(args);
    if (command == "discover")
        return Discover(args);
    if (command == "list")
        return List();
    if (command == "submit")
        return Submit(args);
    if (args.size() < 2)
        return Fail(command + " needs a printer name");
    if (command == "jobs")
        return Jobs(args[1]);
    if (command == "pause" || command == "resume" || command == "remove" || command == "finish")
        return Control(command, args);
    return Fail("unknown command '" + command + "'");
}
