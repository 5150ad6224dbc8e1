// Datagrams between a channel and an SNMP printer.
#include "outside/twapi/SnmpLink.h"

#include "outside/twapi/CommandBytes.h"
#include "outside/twapi/DeviceQueries.h"
#include "outside/twapi/TwApi.h"
#include "outside/twapi/TwSettings.h"

#include <random>

namespace twapi {

namespace {

constexpr int kStopCheckMs = 100;
// An SNMP message beyond this is no answer to a command.
constexpr std::size_t kMaxDatagram = 8192;
constexpr std::size_t kMaxPending = 16;

// The community of command requests: the installation's configured one, else the printers' own.
std::string CommandCommunity() {
    const std::string configured = ReadMachineText("software\\NORVA\\ORB3", "SnmpCommunity");
    return configured.empty() ? "kestra" : configured;
}

} // namespace

SnmpLink::SnmpLink(DeviceAddress device, std::uint32_t id, Deliver deliver)
    : device_(std::move(device)), id_(id), deliver_(std::move(deliver)) {
    std::random_device seed;
    nextId_ = static_cast<std::int32_t>(seed() & 0x3FFFFFFF) + 1;
}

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
        if (got == 1 && datagram.size() <= kMaxDatagram && id_ != kStatusChannel) {
            deliver_(std::move(datagram));
        } else if (got == 1 && datagram.size() <= kMaxDatagram) {
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                for (auto it = pending_.begin(); it != pending_.end(); ++it)
                    if (IsCommandSuccess(datagram, it->first)) {
                        answer = std::string(32, '\0').replace(0, 4, it->second);
                        pending_.erase(it);
                        break;
                    }
            }
            if (!answer.empty())
                deliver_(std::move(answer));
        } else if (got < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckMs)); // an ICMP error: keep going
    }
}

int SnmpLink::Send(const std::string& bytes, int /*timeoutMs*/) {
    if (id_ != kStatusChannel)
        return peer_.Send(bytes) ? static_cast<int>(bytes.size()) : TW_ERR_UNREACHABLE;
    const std::optional<ControlCommand> command = ReadControlCommand(bytes);
    if (!command || command->network)
        return static_cast<int>(bytes.size()); // nothing the printer would understand: not sent
    std::int32_t requestId;
    {
        std::lock_guard lock(mutex_);
        requestId = nextId_++;
        if (nextId_ <= 0)
            nextId_ = 1;
        if (pending_.size() >= kMaxPending)
            pending_.erase(pending_.begin());
        pending_[requestId] = bytes;
    }
    return peer_.Send(CommandRequest(*command, CommandCommunity(), requestId))
               ? static_cast<int>(bytes.size())
               : TW_ERR_UNREACHABLE;
}

} // namespace twapi
