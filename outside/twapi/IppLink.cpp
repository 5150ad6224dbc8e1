// Control commands to an IPP printer, done one after another by the link's worker.
#include "outside/twapi/IppLink.h"

#include "outside/twapi/CommandBytes.h"
#include "outside/twapi/IppPrinter.h"

namespace twapi {

namespace {

constexpr std::size_t kMaxQueued = 16;

// What a command does for the user: Cancel Printing (the reset, and command 1 of the printer's own
// cancel button and of the automatic and protocol-error commands) cancels the job in progress, Continue
// (command 0) lets the printer go on; Print Anyway (3) and the warning acknowledgement (2) have no IPP
// counterpart.
IppAction ActionOf(const ControlCommand& command) {
    if (command.reset || command.command == 1)
        return IppAction::CancelCurrentJob;
    if (command.command == 0)
        return IppAction::Continue;
    return IppAction::None;
}

} // namespace

IppLink::IppLink(DeviceAddress device, Deliver deliver)
    : device_(std::move(device)), deliver_(std::move(deliver)) {}

IppLink::~IppLink() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

int IppLink::Attach(int /*timeoutMs*/) {
    worker_ = std::thread([this] { Work(); });
    return 0;
}

int IppLink::Send(const std::string& bytes, int timeoutMs) {
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= kMaxQueued)
            return static_cast<int>(bytes.size()); // a flood of commands: the extra ones are dropped
        queue_.emplace_back(bytes, timeoutMs);
    }
    wake_.notify_one();
    return static_cast<int>(bytes.size());
}

void IppLink::Work() {
    for (;;) {
        std::pair<std::string, int> next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        const std::optional<ControlCommand> command = ReadControlCommand(next.first);
        if (!command)
            continue;
        if (DoIppAction(device_, ActionOf(*command), next.second) == 1)
            deliver_(SuccessAnswer(*command));
    }
}

} // namespace twapi
