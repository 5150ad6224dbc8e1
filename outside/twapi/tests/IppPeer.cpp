// Starting ippeveprinter with its private bus and DNS-SD daemon, and printing to it with libcups.
#include "outside/twapi/tests/IppPeer.h"

#include "outside/twapi/tests/LibraryExports.h"

#include <cups/cups.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace twapitest {

namespace {

// Three child processes are started in the order they depend on each other: the message bus, then
// the DNS-SD daemon, then the printer. A live process is not taken as a ready one: Answers asks
// for the printer's attributes, and only a successful reply lets StartPrinter set answering_,
// which running() reports. The configuration files and the print script are written to directory_
// before any child that reads them starts. The port is picked once in the constructor, so a stop
// and a restart keep the same URI.
bool Answers(int port) {
    http_t* http =
        httpConnect2("127.0.0.1", port, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 500, nullptr);
    if (http == nullptr)
        return false;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const std::string uri = "ipp://127.0.0.1:" + std::to_string(port) + "/ipp/print";
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    // cupsDoRequest frees the request whatever the outcome, so only the response is deleted here;
    // ippDelete accepts null when there was no reply.
    ipp_t* response = cupsDoRequest(http, request, "/ipp/print");
    const bool ok = response != nullptr && ippGetStatusCode(response) == IPP_STATUS_OK;
    ippDelete(response);
    httpClose(http);
    return ok;
}

} // namespace

// When the bus does not come up the constructor returns early: avahi_ and printer_ stay null and
// running() stays false, which is how a caller learns of it.
IppPeer::IppPeer(const std::string& directory, const std::string& script)
    : directory_(directory + "/ipp"), port_(FreeLoopbackPort(SOCK_STREAM)) {
    // The streams below create files but no directories, so this has to come first; -p also makes
    // directory_ itself, the parent of the spool.
    std::system(("mkdir -p '" + directory_ + "/spool'").c_str());
    {
        // The inner block closes all three streams at its end, so the files are complete on disk
        // before a child opens them.
        std::ofstream conf(directory_ + "/bus.conf");
        conf << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>system</type><listen>unix:path="
             << directory_
             << "/bus</listen><auth>EXTERNAL</auth>\n"
                " <policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/><allow "
                "send_type=\"method_call\"/>\n"
                " <allow send_destination=\"*\" eavesdrop=\"true\"/><allow "
                "receive_sender=\"*\"/></policy></busconfig>\n";
        std::ofstream avahi(directory_ + "/avahi.conf");
        avahi << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\nenable-dbus=yes\n"
                 "[publish]\npublish-hinfo=no\npublish-workstation=no\n";
        std::ofstream print(directory_ + "/print.sh");
        print << "#!/bin/sh\n" << script << "\n";
    }
    ::chmod((directory_ + "/print.sh").c_str(), 0755);
    bus_ = std::make_unique<orbtest::ChildProcess>(
        "/usr/bin/dbus-daemon",
        std::vector<std::string>{"--config-file=" + directory_ + "/bus.conf", "--nofork", "--print-address"});
    // The daemon prints its address once it listens, so this line doubles as the signal that
    // clients may connect.
    if (bus_->ReadLine(10000).empty())
        return;
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + directory_ + "/bus").c_str(), 1);
    // avahi-daemon keeps its pid file and socket in one directory of the machine; as root it gets a
    // private one in a mount namespace of its own, so that the machine's own daemon or another test's
    // does not stop it from starting.
    const std::string avahi =
        "/usr/sbin/avahi-daemon --no-drop-root --no-chroot --no-rlimits -f '" + directory_ + "/avahi.conf'";
    // Mounting needs root. Both unshare and the shell's exec replace the process instead of
    // forking, so the child's process id is the daemon's own and ending the child ends the daemon.
    if (::geteuid() == 0 && ::access("/usr/bin/unshare", X_OK) == 0)
        avahi_ = std::make_unique<orbtest::ChildProcess>(
            "/usr/bin/unshare",
            std::vector<std::string>{
                "--mount", "--propagation", "private", "/bin/sh", "-c",
                "mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon && exec " + avahi});
    else
        avahi_ = std::make_unique<orbtest::ChildProcess>(
            "/usr/sbin/avahi-daemon",
            std::vector<std::string>{"--no-drop-root", "--no-chroot", "--no-rlimits", "-f",
                                     directory_ + "/avahi.conf"});
    StartPrinter();
}

// Reverse order of starting, so that no process loses the daemon it relies on while it still runs.
IppPeer::~IppPeer() {
    printer_.reset();
    avahi_.reset();
    bus_.reset();
}

// Waiting after the kill makes sure the old process is gone and has let go of the port before a
// new one binds it. Does nothing to a printer that was never started.
void IppPeer::StopPrinter() {
    if (printer_ != nullptr) {
        printer_->Kill();
        printer_->Wait();
        printer_.reset();
    }
    // StartPrinter polls only while this is false, so a stale true would make it report success
    // without asking the new process.
    answering_ = false;
}

bool IppPeer::StartPrinter() {
    StopPrinter();
    auto start = [this] {
        printer_ = std::make_unique<orbtest::ChildProcess>(
            "/usr/sbin/ippeveprinter",
            std::vector<std::string>{"-n", "localhost", "-p", std::to_string(port_), "-d",
                                     directory_ + "/spool", "-f", "text/plain", "-M", "Test", "-m",
                                     "Laser 9000", "-c", directory_ + "/print.sh", "Test Printer"});
    };
    start();
    // ippeveprinter makes its key and certificate first: on a busy machine that takes a while. It ends
    // when the DNS-SD daemon is not on the bus yet: then it is started again.
    for (int attempt = 0; attempt < 600 && !answering_; ++attempt) {
        answering_ = Answers(port_);
        if (answering_)
            break;
        if (printer_->Ended())
            start();
        // 600 rounds of 50 ms give the printer at least 30 seconds, plus the time the requests
        // themselves take.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return answering_;
}

int IppPeer::PrintJob(const std::string& user, const std::string& text) {
    http_t* http =
        httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    if (http == nullptr)
        return 0;
    const std::string path = directory_ + "/job.txt";
    // The stream is a temporary, closed at the end of this statement, so the whole text is in the
    // file before cupsDoFileRequest reads it.
    std::ofstream(path) << text;
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Uri().c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, user.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "text/plain");
    ipp_t* response = cupsDoFileRequest(http, request, "/ipp/print", path.c_str());
    int id = 0;
    // A failed request gives a null response, in which no attribute is found, so the id stays 0.
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
        id = ippGetInteger(a, 0);
    ippDelete(response);
    httpClose(http);
    return id;
}

} // namespace twapitest
