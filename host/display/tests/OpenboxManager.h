// openbox, the window manager of a test's own X server: started with a private home and a configuration
// of the test's own (no user's is read; no key is the window manager's, so Alt+Space and Alt+F4 reach the
// programs, as a desktop that leaves them to its programs does), ended by its process id.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace displaytest {

class OpenboxManager {
public:
    // Starts openbox on the display; running() once it has put its check window on the root.
    OpenboxManager(const std::string& display, const std::string& home) {
        std::vector<std::string> environment{"DISPLAY=" + display, "HOME=" + home,
                                             "XDG_CONFIG_HOME=" + home + "/.config",
                                             "XDG_CACHE_HOME=" + home + "/.cache", "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string config = home + "/openbox-rc.xml";
        if (FILE* f = std::fopen(config.c_str(), "w")) {
            std::fputs(kConfig, f);
            std::fclose(f);
        }
        std::string program = "openbox", option = "--sm-disable", configOption = "--config-file";
        char* argv[] = {program.data(), option.data(), configOption.data(), config.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        int spawned = posix_spawnp(&pid, "openbox", &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return;
        pid_ = pid;
        Display* x = XOpenDisplay(display.c_str());
        for (int i = 0; x != nullptr && i < 200 && !ready_; ++i) {
            ready_ = HasCheckWindow(x);
            if (!ready_)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        if (x != nullptr)
            XCloseDisplay(x);
    }
    ~OpenboxManager() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    OpenboxManager(const OpenboxManager&) = delete;
    OpenboxManager& operator=(const OpenboxManager&) = delete;

    bool running() const { return ready_; }

private:
    // Click to focus and raise; new windows take the focus; one desktop; no key bindings.
    static constexpr const char* kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
)";

    static bool HasCheckWindow(Display* x) {
        Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        bool found = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &items, &left, &data) == Success &&
                     data != nullptr && items == 1;
        if (data != nullptr)
            XFree(data);
        return found;
    }

    pid_t pid_ = -1;
    bool ready_ = false;
};

} // namespace displaytest
