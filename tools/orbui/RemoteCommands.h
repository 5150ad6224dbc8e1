// orbui's commands that drive a program's windows: snapshot, click, key.
#pragma once

#include <string>
#include <vector>

namespace orbui {

// Whether `command` is one of them; then runs it with its arguments and answers the exit status.
bool IsRemoteCommand(const std::string& command);
int RunRemoteCommand(const std::vector<std::string>& args);
// A key name (TAB, ENTER, RETURN, ESCAPE, ESC, SPACE, LEFT, RIGHT, UP, DOWN, a letter A to Z or a virtual
// key number), after any SHIFT+ and CTRL+ prefixes, as a virtual key and the modifiers held with it
// (host's HOST_KEY_SHIFT and HOST_KEY_CONTROL bits); false when it is none.
bool ParseKey(const std::string& name, unsigned* virtualKey, unsigned* modifiers);

} // namespace orbui
