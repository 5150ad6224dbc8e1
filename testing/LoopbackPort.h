// Loopback TCP ports for the tests' own servers: a free one to give a server, and whether one answers.
#pragma once

namespace orbtest {

// A TCP port of 127.0.0.1 that nothing listens on now (0 when none could be found).
int FreeLoopbackPort();
// Whether a server accepts connections on 127.0.0.1:port.
bool LoopbackPortAnswers(int port);

} // namespace orbtest
