// orbui's commands that drive a program's windows: snapshot, click, key.
#pragma once

#include <string>
#include <vector>

namespace orbui {

// Whether `command` is one of them; then runs it with its arguments and answers the exit status.
bool IsRemoteCommand(const std::string& command);
int RunRemoteCommand(const std::vector<std::string>& args);
// A key name (TAB, SHIFT+TAB, ENTER, RETURN, ESCAPE, ESC, SPACE, LEFT, RIGHT, UP, DOWN, or a number) as a
// virtual key and whether Shift is held; false when it is none.
bool ParseKey(const std::string& name, unsigned* virtualKey, bool* shift);

} // namespace orbui
