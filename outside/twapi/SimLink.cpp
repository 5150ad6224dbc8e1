// The simulated printer's channel: an attached stream carrying Send frames out and Data frames back.
#include "outside/twapi/SimLink.h"

#include "outside/twapi/TwApi.h"

namespace twapi {

SimLink::SimLink(std::string device, std::uint32_t id, Deliver deliver)
    : device_(std::move(device)), id_(id), deliver_(std::move(deliver)) {}

SimLink::~SimLink() {
    stream_.Shutdown();
    if (reader_.joinable())
        reader_.join();
}

int SimLink::Attach(int timeoutMs) {
    stream_ = host::LocalStream::Connect(orbsim::StreamName(device_));
    if (!stream_.valid() ||
        !orbsim::WriteFrame(stream_, orbsim::FrameKind::Attach, orbsim::U32(id_), timeoutMs))
        return TW_ERR_UNREACHABLE;
    orbsim::FrameKind kind;
    std::string body;
    if (orbsim::ReadFrame(stream_, &kind, &body, timeoutMs) != 1 || kind != orbsim::FrameKind::Answer ||
        body.size() < 4)
        return TW_ERR_UNREACHABLE;
    if (orbsim::ReadU32(body, 0) != 0)
        return TW_ERR_NO_CHANNEL;
    reader_ = std::thread([this] { ReadLoop(); });
    return 0;
}

void SimLink::ReadLoop() {
    for (;;) {
        orbsim::FrameKind kind;
        std::string body;
        // Blocks until data comes, or the channel is closed (Shutdown), or the device goes away.
        if (orbsim::ReadFrame(stream_, &kind, &body, -1) != 1)
            return;
        if (kind == orbsim::FrameKind::Data)
            deliver_(std::move(body));
    }
}

int SimLink::Send(const std::string& bytes, int timeoutMs) {
    if (bytes.size() >= orbsim::kMaxFrame)
        return TW_ERR_FAILED;
    if (!orbsim::WriteFrame(stream_, orbsim::FrameKind::Send, bytes, timeoutMs))
        return TW_ERR_UNREACHABLE;
    return static_cast<int>(bytes.size());
}

} // namespace twapi
