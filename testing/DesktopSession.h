// A desktop session of a test's own: a private D-Bus session bus, optionally an Xvfb display and the
// dunst notification server on both. The environment points at them while the object lives; every
// process is one this object started, ended by its process id.
#pragma once

#include "testing/ChildProcess.h"
#include "testing/ScopedEnvironment.h"

#include <memory>
#include <string>

namespace orbtest {

class DesktopSession {
public:
    // A bus (its socket and configuration in `directory`) that activates no services, so that nothing
    // but what the test starts answers on it; sets DBUS_SESSION_BUS_ADDRESS.
    explicit DesktopSession(const std::string& directory);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool busRunning() const { return !address_.empty(); }
    const std::string& address() const { return address_; }

    // Starts Xvfb and dunst on the bus (DISPLAY set); each urgency gets its own timeout so that the
    // history shows it: low 11 s, normal 22 s, critical 33 s. False when either does not come up.
    bool StartNotificationServer();
    // `dunstctl` with these arguments on this session: its output, or "" when it failed.
    std::string Dunstctl(const std::vector<std::string>& arguments) const;

private:
    ScopedEnvironment env_;
    std::string directory_;
    std::string address_;
    std::unique_ptr<ChildProcess> bus_;
    std::unique_ptr<ChildProcess> display_;
    std::unique_ptr<ChildProcess> dunst_;
};

} // namespace orbtest
