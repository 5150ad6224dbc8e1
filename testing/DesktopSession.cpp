// A test's own desktop session: a private D-Bus bus, Xvfb and dunst, ended by their process ids.
#include "testing/DesktopSession.h"

#include "testing/RunProgram.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace orbtest {

namespace {

// With unix:dir the daemon picks the socket's name inside the directory itself, so the full
// address is only known once the daemon prints it. @DIR@ is filled in by the constructor.
constexpr char kBusConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@DIR@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// With stack_duplicates off, identical notifications stay separate entries, so the history can be
// counted.
constexpr char kDunstConfig[] = R"([global]
    history_length = 50
    stack_duplicates = false
[urgency_low]
    timeout = 11
[urgency_normal]
    timeout = 22
[urgency_critical]
    timeout = 33
)";

} // namespace

DesktopSession::DesktopSession(const std::string& directory) : directory_(directory) {
    std::string config = kBusConfig;
    config.replace(config.find("@DIR@"), 5, directory);
    const std::string configFile = directory + "/bus.conf";
    std::ofstream(configFile) << config;
    // --print-address=1 writes the address to standard output, the pipe ReadLine reads. --nofork
    // keeps the daemon under the pid that ChildProcess ends.
    bus_ = std::make_unique<ChildProcess>(
        "/usr/bin/dbus-daemon",
        std::vector<std::string>{"--config-file=" + configFile, "--nofork", "--print-address=1"});
    if (!bus_->started())
        return;
    address_ = bus_->ReadLine();
    // An empty address means that no bus came up; the variable is then not set here and
    // busRunning() stays false.
    if (!address_.empty())
        env_.Set("DBUS_SESSION_BUS_ADDRESS", address_.c_str());
}

DesktopSession::~DesktopSession() {
    // Dunst is a client of both the display and the bus, so it goes first and does not lose either
    // while running.
    dunst_.reset();
    display_.reset();
    bus_.reset();
}

bool DesktopSession::StartNotificationServer() {
    // With -displayfd 1 Xvfb picks a free display number and writes it to the pipe once it is
    // ready: "5" becomes DISPLAY ":5".
    display_ = std::make_unique<ChildProcess>(
        "/usr/bin/Xvfb",
        std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    const std::string number = display_->ReadLine();
    if (number.empty())
        return false;
    env_.Set("DISPLAY", (":" + number).c_str());
    const std::string configFile = directory_ + "/dunstrc";
    std::ofstream(configFile) << kDunstConfig;
    dunst_ =
        std::make_unique<ChildProcess>("/usr/bin/dunst", std::vector<std::string>{"-config", configFile});
    // Up once it answers on the bus.
    for (int i = 0; i < 100; ++i) {
        // An empty history still prints a count, "0", so empty output means that dunst did not
        // answer yet. The 100 rounds sleep five seconds in all, besides the time dunstctl takes.
        if (!Dunstctl({"count", "history"}).empty())
            return true;
        // Ended is also true for a program that never started, so a missing dunst fails at once.
        if (dunst_->Ended())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string DesktopSession::Dunstctl(const std::vector<std::string>& arguments) const {
    const ProgramRun run = RunProgram("/usr/bin/dunstctl", arguments);
    return run.exitCode == 0 ? run.out : std::string();
}

} // namespace orbtest
