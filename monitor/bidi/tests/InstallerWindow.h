// The installation program's environment check window, as the binding waits for it.
#pragma once

namespace bidtest {

// Creates the window on the calling thread; destroys it when it goes.
class InstallerWindow {
public:
    InstallerWindow();
    ~InstallerWindow();
    void Close();

private:
    void* window_ = nullptr;
};

} // namespace bidtest
