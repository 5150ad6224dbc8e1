// net-snmp's snmpd as a network printer on a loopback port, started and stopped by a test.
#pragma once

#include "host/base/WinTypes.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace netsnmptest {

class SnmpdAgent {
public:
    using Bytes = std::vector<host::BYTE>;

    // An agent living in `directory` (configuration, log, pid file, the answers of its command objects).
    explicit SnmpdAgent(std::string directory);
    // Stops the agent this object started, by its process id.
    ~SnmpdAgent();
    SnmpdAgent(const SnmpdAgent&) = delete;
    SnmpdAgent& operator=(const SnmpdAgent&) = delete;

    // Starts snmpd on a free UDP port of 127.0.0.1, with the communities "public" and `community`, the
    // command objects below 1.3.6.1.4.1.7342.1.1.3 served by pass.sh, and waits until it answers.
    // Returns false with the reason in `error` ("snmpd: not installed", its log ...).
    bool Start(const std::string& community, std::string* error);

    // The value every command object answers from now on, or none (the object then does not exist).
    void SetAnswer(const Bytes& value) const;
    void RemoveAnswer() const;
    // The OIDs the agent asked pass.sh for, in dotted form, one per line.
    std::string AskedOids() const;

    // Sends one datagram to the agent and answers the first datagram back, or nothing after `timeoutMs`.
    Bytes Exchange(const Bytes& request, int timeoutMs) const;

    std::string Log() const;
    int Port() const { return port_; }

private:
    bool Launch(const std::string& snmpd, const std::string& community, std::string* error);
    void Stop();

    std::string directory_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace netsnmptest
