// Starting and stopping the snmpd of a test, and the fixture of a ready printer.
#include "outside/twapi/tests/SnmpdPeer.h"

#include "outside/twapi/tests/LibraryExports.h"

#include "outside/twapi/SnmpSession.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace twapitest {

namespace {} // namespace

// Runs a private snmpd on a free loopback port and answers the printer's objects from a file the
// test can replace at any time. The constructor writes the fixture and the configuration and then
// calls Start, which returns once the daemon answers or the attempts run out. Directory, port and
// configuration stay the same for the object's life, so Stop followed by Start brings the same
// printer back under the same Device() text. SetFixture works whether or not the daemon runs.
SnmpdPeer::SnmpdPeer(const std::string& directory, const std::vector<std::string>& fixture, bool v1Only)
    : directory_(directory), port_(FreeLoopbackPort(SOCK_DGRAM)) {
    std::filesystem::create_directories(directory_);
    SetFixture(fixture);
    std::ofstream conf(directory_ + "/snmpd.conf");
    conf << "agentaddress udp:127.0.0.1:" << port_ << "\n"
         << (v1Only
                 ? "com2sec v1only 127.0.0.1 public\ngroup v1group v1 v1only\nview everything included .1\n"
                   "access v1group \"\" v1 noauth exact everything none none\n"
                 : "rocommunity public 127.0.0.1\n")
         << "rocommunity kestra 127.0.0.1\n"
         << "[snmp] persistentDir " << directory_ << "/persist\n"
         << "dontLogTCPWrappersConnects yes\nsysDescr Test Laser 9000 (a test printer)\n";
    // The four subtrees share one helper program and one fixture path, so a single SetFixture
    // changes them together. sysDescr lies outside them and is answered by snmpd itself.
    for (const char* subtree :
         {".1.3.6.1.2.1.25.3", ".1.3.6.1.2.1.43", ".1.3.6.1.4.1.2699", ".1.3.6.1.4.1.7342"})
        conf << "pass_persist " << subtree << " " << SNMP_FIXTURE_AGENT << " " << directory_ << "/fixture\n";
    // Closing writes out what the stream still buffers; snmpd reads the file as soon as it is
    // started below.
    conf.close();
    Start();
}

SnmpdPeer::~SnmpdPeer() {
    Stop();
}

std::string SnmpdPeer::Device() const {
    return "snmp:127.0.0.1:" + std::to_string(port_) + "/public";
}

void SnmpdPeer::SetFixture(const std::vector<std::string>& fixture) {
    const std::string path = directory_ + "/fixture";
    {
        // The inner block closes the new file before it is renamed, so its content is complete
        // when it takes the place of the old one.
        std::ofstream file(path + ".new");
        for (const std::string& line : fixture)
            file << line << "\n";
    }
    std::rename((path + ".new").c_str(), path.c_str()); // the agent never reads half a file
}

// Waiting after the kill makes sure the process has ended, and with it its hold on the port,
// before Start launches another. Without a process it only clears the flag, so repeated calls do
// no harm.
void SnmpdPeer::Stop() {
    if (process_ != nullptr) {
        process_->Kill();
        process_->Wait();
        process_.reset();
    }
    answering_ = false;
}

// Stops a running daemon first, which also clears answering_; the loop below would not run if the
// flag were still set.
bool SnmpdPeer::Start() {
    Stop();
    ::setenv("MIBS", "", 1);
    // -f keeps snmpd in the foreground, so the child held here is the daemon itself and Kill
    // reaches it. -C with -c limits it to the configuration written above. The leading minus in
    // the -I list switches off the named built-in modules, among them the Host Resources ones that
    // would compete with the helper for the same objects.
    process_ = std::make_unique<orbtest::ChildProcess>(
        "/usr/sbin/snmpd",
        std::vector<std::string>{"-f", "-Lf", directory_ + "/snmpd.log", "-C", "-c",
                                 directory_ + "/snmpd.conf", "-I",
                                 "-smux,hr_device,hr_proc,hr_network,hrh_filesys,hr_print,hr_disk,"
                                 "hr_storage,hr_swinst,hr_system,hr_other",
                                 "-p", directory_ + "/snmpd.pid"});
    // Up when it answers a request for sysDescr.
    for (int attempt = 0; attempt < 100 && !answering_; ++attempt) {
        twapi::UdpPeer peer;
        if (peer.Open("127.0.0.1", port_)) {
            // Each attempt gets a new session with a deadline of 100 ms. With the 50 ms pause, 100
            // attempts give snmpd about 15 seconds at most.
            twapi::SnmpSession session(peer, "public",
                                       twapi::SnmpSession::Clock::now() + std::chrono::milliseconds(100));
            std::vector<ber::Binding> values;
            answering_ = session.Get({{1, 3, 6, 1, 2, 1, 1, 1, 0}}, &values) == 0;
        }
        if (!answering_)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!answering_) {
        // snmpd's own log usually names the cause, such as a port in use, and the directory may be
        // gone once the test ends.
        std::ifstream log(directory_ + "/snmpd.log");
        std::cerr << "snmpd does not answer; its log:\n" << log.rdbuf() << "\n";
    }
    return answering_;
}

// The starting point that tests modify, one object per line as "OID TYPE VALUE". Tray 1 works out
// at 200 of 250 sheets, 80 %, tray 2 at 250 of 250, 100 %, and the toner at 80 of 100. The units
// differ on purpose between the trays: 297000 micrometres are 297 mm, 110000 ten-thousandths are
// 11 inches. Changing a value here moves the expectations of the tests that compare these figures.
std::vector<std::string> ReadyPrinterFixture() {
    return {
        ".1.3.6.1.2.1.25.3.2.1.3.1 string Test Laser 9000",
        ".1.3.6.1.2.1.25.3.2.1.5.1 integer 2",
        ".1.3.6.1.2.1.25.3.5.1.1.1 integer 3",
        ".1.3.6.1.2.1.25.3.5.1.2.1 octet 00 00",
        ".1.3.6.1.2.1.43.5.1.1.16.1 string Test Laser 9000",
        // tray 1: A4 (micrometres), 200 of 250 sheets; tray 2: Letter (1/10000 in), 250 of 250
        ".1.3.6.1.2.1.43.8.2.1.2.1.1 integer 4",
        ".1.3.6.1.2.1.43.8.2.1.3.1.1 integer 4",
        ".1.3.6.1.2.1.43.8.2.1.4.1.1 integer 297000",
        ".1.3.6.1.2.1.43.8.2.1.5.1.1 integer 210000",
        ".1.3.6.1.2.1.43.8.2.1.9.1.1 integer 250",
        ".1.3.6.1.2.1.43.8.2.1.10.1.1 integer 200",
        ".1.3.6.1.2.1.43.8.2.1.2.1.2 integer 4",
        ".1.3.6.1.2.1.43.8.2.1.3.1.2 integer 3",
        ".1.3.6.1.2.1.43.8.2.1.4.1.2 integer 110000",
        ".1.3.6.1.2.1.43.8.2.1.5.1.2 integer 85000",
        ".1.3.6.1.2.1.43.8.2.1.9.1.2 integer 250",
        ".1.3.6.1.2.1.43.8.2.1.10.1.2 integer 250",
        ".1.3.6.1.2.1.43.11.1.1.5.1.1 integer 3",
        ".1.3.6.1.2.1.43.11.1.1.6.1.1 string Black Toner",
        ".1.3.6.1.2.1.43.11.1.1.8.1.1 integer 100",
        ".1.3.6.1.2.1.43.11.1.1.9.1.1 integer 80",
        ".1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1 string MFG:Test;MDL:Laser 9000;CMD:PJL;CLS:PRINTER;",
    };
}

} // namespace twapitest
