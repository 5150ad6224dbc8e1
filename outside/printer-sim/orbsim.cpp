// orbsim: a simulated page printer, and the commands that look at and change a running one.
#include "outside/printer-sim/PrinterState.h"
#include "outside/printer-sim/Scenario.h"
#include "outside/printer-sim/SimPrinter.h"
#include "outside/printer-sim/SimProtocol.h"

#include "tools/common/OptionTable.h"

#include <csignal>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Either serves a simulated printer in this process or puts one question to a printer that another
// process serves. For run, the settings and the scenario are checked before listening starts, and
// the serving loop then lasts until a signal sets the stop flag. For set and status, main joins
// the arguments into a request body and AskDevice sends it, with this timeout in milliseconds.
// Errors are reported through the option table, whose return values become the exit status.
constexpr int kAskMs = 3000;

// Shared between the signal handler, which only sets it, and the serving loop, which gets its
// address and reads it.
volatile bool stopRequested = false;

extern "C" void OnStopSignal(int) {
    stopRequested = true;
}

// Built once, on the first call, and shared by main for parsing and by Fail for its messages. Run
// derives its own table from it, because the options it binds to local variables belong to that
// command alone.
const orbtool::OptionTable& Table() {
    static const orbtool::OptionTable table = [] {
        orbtool::OptionTable t(
            "orbsim", "COMMAND DEVICE [ARGUMENTS]",
            "A simulated page printer reached by the communication library over the socket\n"
            "$ORB_ROOT/run/orbsim-DEVICE.sock.");
        t.Command("run",
                  "DEVICE [--model NAME] [--network] [--scenario FILE] [--printer NAME] [KEY=VALUE...]",
                  "serve in the foreground until SIGTERM or SIGINT (options below)", 1)
            .Command("set", "DEVICE KEY=VALUE...", "change settings of a running printer", 2)
            .Command("status", "DEVICE", "print all settings of a running printer", 1, 1)
            .Epilogue(
                "Options of run:\n"
                "  --model NAME      the model in the device ID (\"MDL:NAME;\"), default \"ORB Page 1\"\n"
                "  --network         a network printer: channel 4 and the network bit besides the status\n"
                "                    channel\n"
                "  --scenario FILE   play a timeline of states (see orbsim(1) for the format)\n"
                "  --printer NAME    print the jobs the spooler queues for printer NAME (pagems per page)\n"
                "\n"
                "Settings: model deviceid network reply(block|none|unavailable|silent) owner(@this = this\n"
                "computer) pagems status jobmode activity aux1 aux2 hold protoerr warnings toner gauge0-2\n"
                "extra0-2 tray1size-tray4size tray1level-tray4level blocksize\n"
                "\n"
                "Exit status: 0 on success; 1 when the printer cannot be served or does not answer, or a\n"
                "setting is refused; 2 for a wrong command line.");
        return t;
    }();
    return table;
}

int Fail(const std::string& what) {
    return Table().Fail(what);
}

int Run(const std::vector<std::string>& args) {
    std::string model, scenarioFile, spoolerPrinter;
    bool network = false;
    orbtool::OptionTable options = Table().ForCommand("run");
    options.Value("--model", "NAME", "", &model)
        .Flag("--network", "", &network)
        .Value("--scenario", "FILE", "", &scenarioFile)
        .Value("--printer", "NAME", "", &spoolerPrinter);
    std::vector<std::string> operands;
    // Parse yields an exit code when the program should end here, and otherwise leaves the
    // non-option words in operands: the device first, then the settings.
    if (auto exit = options.Parse(args, operands))
        return *exit;
    // Options alone, as in "run --network", leave no operand to take the device from.
    if (operands.empty())
        return options.Misuse("no device");
    orbsim::PrinterState state;
    // Options go in front of the KEY=VALUE operands and all are applied in this order, so with
    // "--model A model=B" the model is set to A first and then to B.
    std::vector<std::string> assignments;
    if (!model.empty())
        assignments.push_back("model=" + model);
    if (network)
        assignments.push_back("network=1");
    for (std::size_t i = 1; i < operands.size(); ++i) {
        // A word without "=" is a mistake in the command line and goes to Misuse; a setting that
        // the printer state refuses goes to Fail below, which gives another exit status.
        if (operands[i].find('=') == std::string::npos)
            return options.Misuse("'" + operands[i] + "' is no KEY=VALUE setting");
        assignments.push_back(operands[i]);
    }
    for (const std::string& assignment : assignments)
        if (std::string problem = state.Set(assignment); !problem.empty())
            return Fail(problem);
    orbsim::Scenario scenario;
    if (!scenarioFile.empty()) {
        // Read and parsed before Listen, so a bad scenario ends the program without a printer ever
        // having appeared to clients.
        std::ifstream file(scenarioFile);
        if (!file)
            return Fail("cannot read " + scenarioFile);
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        if (!orbsim::ParseScenario(text.str(), &scenario, &error))
            return Fail(scenarioFile + ": " + error);
    }
    orbsim::SimPrinter printer(operands[0], std::move(state));
    std::string error;
    if (!printer.Listen(&error))
        return Fail(error);
    // Installed only once listening has succeeded; until then the two signals keep their default
    // action and simply end the program.
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    // Without a scenario file there are no steps, and the printer keeps the settings from the
    // command line.
    if (!scenario.steps.empty())
        printer.SetScenario(std::move(scenario));
    if (!spoolerPrinter.empty())
        printer.SetSpoolerPrinter(spoolerPrinter);
    printer.Run(&stopRequested);
    // Reached after a requested stop, which counts as success.
    return 0;
}

// Separates two failures: no usable answer gets a fixed message, while a nonzero result means the
// printer replied and its answer holds the error text. Only on 0 is the answer meant for the
// caller to print.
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
    std::vector<std::string> args;
    if (auto exit = Table().Parse(argc, argv, args))
        return *exit;
    const std::string command = args[0];
    // With the command removed, args[0] is the device for all three commands.
    args.erase(args.begin());
    if (command == "run")
        return Run(args);
    // One setting per line, each ended by a newline: "set P1 status=3001 owner=PC7" sends
    // "status=3001\nowner=PC7\n". For status only the device is left, so the body stays empty.
    std::string body;
    for (std::size_t i = 1; i < args.size(); ++i)
        body += args[i] + "\n";
    std::string answer;
    const int rc = AskDevice(args[0], command == "set" ? orbsim::FrameKind::Set : orbsim::FrameKind::State,
                             body, &answer);
    if (rc == 0)
        std::cout << answer;
    return rc;
}
