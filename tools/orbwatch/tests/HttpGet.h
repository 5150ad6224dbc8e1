// A plain HTTP/1.0 GET over loopback for the watcher's tests, and a free loopback port for the peers
// they start.
#pragma once

#include <string>

namespace orbtest {

struct HttpAnswer {
    int status = 0; // 0 when nothing answered
    std::string headers;
    std::string body;
};

// GETs `path` from 127.0.0.1:`port` with `accept` as its Accept header (none when empty).
HttpAnswer HttpGet(int port, const std::string& path, const std::string& accept = {});
// A loopback TCP port that was free a moment ago.
int FreeLoopbackPort();

} // namespace orbtest
