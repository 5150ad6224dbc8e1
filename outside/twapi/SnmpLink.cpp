// Datagrams between a channel and an SNMP printer.
#include "outside/twapi/SnmpLink.h"

#include "outside/twapi/TwApi.h"

namespace twapi {

namespace {

constexpr int kStopCheckMs = 100;
// An SNMP message beyond this is no answer to a command.
constexpr std::size_t kMaxDatagram = 8192;

} // namespace

SnmpLink::SnmpLink(DeviceAddress device, Deliver deliver)
    : device_(std::move(device)), deliver_(std::move(deliver)) {}

SnmpLink::~SnmpLink() {
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
}

int SnmpLink::Attach(int /*timeoutMs*/) {
    // UDP has nothing to attach to: the socket is made, and whether the printer listens shows in the
    // answers (a printer that does not answer leaves the channel silent).
    if (!peer_.Open(device_.host, device_.port))
        return TW_ERR_UNREACHABLE;
    reader_ = std::thread([this] { ReadLoop(); });
    return 0;
}

void SnmpLink::ReadLoop() {
    while (!stop_) {
        std::string datagram;
        const int got = peer_.Receive(&datagram, kStopCheckMs);
        if (got == 1 && datagram.size() <= kMaxDatagram)
            deliver_(std::move(datagram));
        else if (got < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs)); // an ICMP error: keep going
    }
}

int SnmpLink::Send(const std::string& bytes, int /*timeoutMs*/) {
    return peer_.Send(bytes) ? static_cast<int>(bytes.size()) : TW_ERR_UNREACHABLE;
}

} // namespace twapi
