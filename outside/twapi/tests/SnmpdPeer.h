// net-snmp's snmpd as a network printer for the tests: started on a free loopback UDP port in a private
// directory, serving the printer's objects from a fixture through pass_persist, ended by its process id.
#pragma once

#include "testing/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace twapitest {

class SnmpdPeer {
public:
    // Starts snmpd with communities "public" (status reads) and "kestra" (commands) over `fixture`
    // lines ("OID TYPE VALUE"); waits until it answers.
    // With v1Only, community "public" is answered in SNMPv1 alone (an SNMPv2c request gets no answer).
    SnmpdPeer(const std::string& directory, const std::vector<std::string>& fixture, bool v1Only = false);
    ~SnmpdPeer();

    bool running() const { return answering_; }
    int port() const { return port_; }
    // The device setting of this printer ("snmp:127.0.0.1:PORT/public").
    std::string Device() const;
    // Rewrites the fixture (the next request sees it).
    void SetFixture(const std::vector<std::string>& fixture);
    // Ends snmpd (a printer that vanishes); Start brings it back on the same port.
    void Stop();
    bool Start();

private:
    std::string directory_;
    int port_ = 0;
    std::unique_ptr<orbtest::ChildProcess> process_;
    bool answering_ = false;
};

// The objects of a ready printer: device 1 idle, two A4/Letter trays, toner at 80 %, its device ID.
std::vector<std::string> ReadyPrinterFixture();

} // namespace twapitest
