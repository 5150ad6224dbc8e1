// orbmon's command line when a shell started it: the arguments typed there turned back into the text
// orbmon parses.
#pragma once

#include <string>
#include <vector>

// The program name, then each argument: a switch ("/" and an option name, with or without its count) as
// typed, every other argument as a value in quotes, in the counted form when it holds a quote itself (the
// count goes onto the switch before it). A value holding a quote with no switch before it is left out: no
// option takes it, and its quotes would hide the options behind it.
std::string RebuildOrbmonCommandLine(const std::vector<std::string>& arguments);
