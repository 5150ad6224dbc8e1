// orbsim: a simulated page printer, and the commands that look at and change a running one.
#include "outside/printer-sim/PrinterState.h"
#include "outside/printer-sim/Scenario.h"
#include "outside/printer-sim/SimPrinter.h"
#include "outside/printer-sim/SimProtocol.h"

#include <csignal>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kAskMs = 3000;

volatile bool stopRequested = false;

extern "C" void OnStopSignal(int) {
    stopRequested = true;
}

const char* const kUsage =
    R"(usage: orbsim run DEVICE [--model NAME] [--network] [--scenario FILE] [--printer NAME]
                  [KEY=VALUE...]
       orbsim set DEVICE KEY=VALUE...
       orbsim status DEVICE
       orbsim --help

A simulated page printer reached by the communication library over the socket
$ORB_ROOT/run/orbsim-DEVICE.sock. "run" serves in the foreground until SIGTERM or SIGINT;
"set" changes settings of a running printer; "status" prints all of them.

  --model NAME      the model in the device ID ("MDL:NAME;"), default "ORB Page 1"
  --network         a network printer: channel 4 and the network bit besides the status channel
  --scenario FILE   play a timeline of states (see orbsim(1) for the format)
  --printer NAME    print the jobs the spooler queues for printer NAME (pagems per page)

Settings: model deviceid network reply(block|none|unavailable|silent) owner(@this = this computer)
pagems status jobmode activity aux1 aux2 hold protoerr warnings toner gauge0-2 extra0-2
tray1size-tray4size tray1level-tray4level blocksize
)";

int Fail(const std::string& what) {
    std::cerr << "orbsim: " << what << "\n";
    return 1;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty())
        return Fail("run: no device; see orbsim --help");
    orbsim::PrinterState state;
    orbsim::Scenario scenario;
    std::string spoolerPrinter;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string problem;
        if (a == "--model" && i + 1 < args.size()) {
            problem = state.Set("model=" + args[++i]);
        } else if (a == "--network") {
            problem = state.Set("network=1");
        } else if (a == "--scenario" && i + 1 < args.size()) {
            std::ifstream file(args[++i]);
            if (!file)
                return Fail("cannot read " + args[i]);
            std::stringstream text;
            text << file.rdbuf();
            std::string error;
            if (!orbsim::ParseScenario(text.str(), &scenario, &error))
                return Fail(args[i] + ": " + error);
        } else if (a == "--printer" && i + 1 < args.size()) {
            spoolerPrinter = args[++i];
        } else if (a.find('=') != std::string::npos && a[0] != '-') {
            problem = state.Set(a);
        } else {
            return Fail("run: unknown option " + a + "; see orbsim --help");
        }
        if (!problem.empty())
            return Fail(problem);
    }
    orbsim::SimPrinter printer(args[0], std::move(state));
    std::string error;
    if (!printer.Listen(&error))
        return Fail(error);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    if (!scenario.steps.empty())
        printer.SetScenario(std::move(scenario));
    if (!spoolerPrinter.empty())
        printer.SetSpoolerPrinter(spoolerPrinter);
    printer.Run(&stopRequested);
    return 0;
}

int AskDevice(const std::string& device, orbsim::FrameKind kind, const std::string& body,
              std::string* answer) {
    std::int32_t result = 0;
    if (!orbsim::Ask(device, kind, body, kAskMs, &result, answer))
        return Fail(device + ": no simulated printer answers");
    if (result != 0)
        return Fail(*answer);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Fail("no command; see orbsim --help");
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "run")
        return Run(args);
    if (command == "set" || command == "status") {
        if (args.empty())
            return Fail(command + ": no device; see orbsim --help");
        if (command == "set" && args.size() < 2)
            return Fail("set: nothing to set; see orbsim --help");
        std::string body;
        for (std::size_t i = 1; i < args.size(); ++i)
            body += args[i] + "\n";
        if (command == "status" && args.size() > 1)
            return Fail("status: too many arguments");
        std::string answer;
        const int rc = AskDevice(
            args[0], command == "set" ? orbsim::FrameKind::Set : orbsim::FrameKind::State, body, &answer);
        if (rc == 0)
            std::cout << answer;
        return rc;
    }
    return Fail(command + ": unknown command; see orbsim --help");
}
