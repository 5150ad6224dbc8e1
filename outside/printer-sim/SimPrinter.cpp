// The simulated printer's loop: serving connections, playing its scenario, printing its jobs.
#include "outside/printer-sim/SimPrinter.h"

#include "outside/printer-sim/CommandAnswer.h"
#include "outside/printer-sim/SimProtocol.h"

#include <algorithm>
#include <sstream>

namespace orbsim {

namespace {

// A frame begun must be finished within this; a peer that stalls longer is dropped.
constexpr auto kFrameStall = std::chrono::seconds(5);
constexpr int kWriteMs = 1000;
constexpr std::uint32_t kNetworkChannel = 0x4;

} // namespace

SimPrinter::SimPrinter(std::string device, PrinterState state)
    : device_(std::move(device)), state_(std::move(state)) {}

SimPrinter::~SimPrinter() = default;

// The first step takes effect at once, before any call of Serve. A scenario without steps stops
// the playing and leaves the state as it is.
void SimPrinter::SetScenario(Scenario scenario) {
    scenario_ = std::move(scenario);
    playing_ = !scenario_.steps.empty();
    if (playing_)
        ApplyStep(0);
}

void SimPrinter::SetSpoolerPrinter(std::string printer) {
    jobs_ = std::make_unique<JobPrinter>(std::move(printer));
}

bool SimPrinter::Listen(std::string* error) {
    if (listener_.Listen(StreamName(device_)))
        return true;
    *error = "cannot listen on " + host::LocalSocketPath(StreamName(device_)) +
             ": another orbsim serves this device, or the path is not usable";
    return false;
}

// stop is read only between passes, so a stop request can wait for a pass of up to 200 ms plus its
// work. With a null stop the loop does not end.
void SimPrinter::Run(const volatile bool* stop) {
    while (stop == nullptr || !*stop)
        Serve(200);
}

// One pass: wait for input, read the clients, drop the finished or stalled ones, accept new ones,
// then advance the job and the scenario. Everything runs in this one call, so nothing here needs a
// lock against the other steps.
void SimPrinter::Serve(int maxWaitMs) {
    auto now = Clock::now();
    int waitMs = maxWaitMs;
    if (playing_) {
        auto untilStep = std::chrono::duration_cast<std::chrono::milliseconds>(stepEnds_ - now).count();
        // Wakes in time for the step's end but never waits longer than asked. An overdue step
        // gives a wait of 0.
        waitMs = static_cast<int>(std::clamp<long long>(untilStep, 0, maxWaitMs));
    }
    // The listener is entry 0, so client i stands at entry i + 1; the loop over ready relies on
    // this shift.
    std::vector<int> fds{listener_.fd()};
    for (const auto& c : clients_)
        fds.push_back(c->stream.fd());
    const std::vector<std::size_t> ready = host::WaitReadable(fds, waitMs);
    std::vector<bool> drop(clients_.size(), false);
    bool accept = false;
    for (std::size_t i : ready) {
        if (i == 0)
            accept = true;
        else
            drop[i - 1] = !Receive(*clients_[i - 1]);
    }
    // Read again because the wait and the handlers took time.
    now = Clock::now();
    for (std::size_t i = 0; i < clients_.size(); ++i)
        if (!clients_[i]->pending.empty() && now - clients_[i]->frameStarted > kFrameStall)
            drop[i] = true;
    // Moves the kept clients to the front in their old order, then cuts off the rest.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < clients_.size(); ++i)
        if (!drop[i])
            clients_[keep++] = std::move(clients_[i]);
    clients_.resize(keep);
    // Accepting waits until here because drop and the entries in ready refer to the client list as
    // it was before the wait.
    if (accept)
        Accept();
    // Comes before PlayScenario, so a job that ends in this pass no longer holds the timeline.
    if (jobs_ != nullptr)
        jobs_->Tick(state_, now);
    PlayScenario(now);
}

void SimPrinter::Accept() {
    // Takes every connection that is waiting, until the listener has no valid stream to give.
    for (;;) {
        host::LocalStream stream = listener_.Accept();
        if (!stream.valid())
            return;
        auto client = std::make_unique<Client>();
        client->stream = std::move(stream);
        clients_.push_back(std::move(client));
    }
}

// Collects bytes in pending and handles each complete frame in it, since one read may bring part
// of a frame or several. False tells Serve to drop the client.
bool SimPrinter::Receive(Client& client) {
    char buffer[4096];
    const int n = client.stream.ReadSome(buffer, sizeof buffer, 0);
    if (n == -2)
        return true;
    if (n <= 0)
        return false;
    // The stall clock starts with the first byte of a frame and is not renewed by later pieces, so
    // a slow trickle does not extend the time.
    if (client.pending.empty())
        client.frameStarted = Clock::now();
    client.pending.append(buffer, static_cast<std::size_t>(n));
    while (client.pending.size() >= 4) {
        const std::uint32_t length = ReadU32(client.pending, 0);
        // The length counts the kind byte, so 0 is impossible. Testing the upper limit before
        // waiting for the rest keeps a huge length from making pending grow.
        if (length == 0 || length > kMaxFrame)
            return false;
        if (client.pending.size() < 4 + length)
            return true;
        const auto kind = static_cast<std::uint8_t>(client.pending[4]);
        // A length of 5 means one kind byte and 4 bytes of body: the body starts at offset 5, and
        // the whole frame takes 9 bytes.
        const std::string body = client.pending.substr(5, length - 1);
        client.pending.erase(0, 4 + length);
        // Bytes left over belong to the next frame, which gets its own full stall time.
        client.frameStarted = Clock::now();
        if (!Handle(client, kind, body))
            return false;
    }
    return true;
}

// False drops the connection. A refused request is answered with a negative result and keeps it; a
// kind that does not fit the connection's mode ends it, such as Send before Attach.
bool SimPrinter::Handle(Client& client, std::uint8_t kind, const std::string& body) {
    auto answer = [&client](std::int32_t result, const std::string& text) {
        const std::string frame = EncodeAnswer(result, text);
        return client.stream.WriteAll(frame.data(), frame.size(), kWriteMs);
    };
    if (client.attached) {
        // An attached connection carries only the bytes for the printer.
        if (static_cast<FrameKind>(kind) != FrameKind::Send)
            return false;
        HandleCommandBytes(client, body);
        return true;
    }
    switch (static_cast<FrameKind>(kind)) {
    case FrameKind::DeviceId:
        return answer(0, state_.DeviceId());
    case FrameKind::Channels: {
        const std::string list = state_.ChannelList();
        // The result is the number of channels, at 8 bytes a pair.
        return answer(static_cast<std::int32_t>(list.size() / 8), list);
    }
    case FrameKind::Status: {
        if (body.size() != 4 || !state_.HasChannel(ReadU32(body, 0)))
            return answer(-1, {});
        switch (state_.reply()) {
        // Sends nothing and keeps the connection open, so the asking side is left waiting.
        case StatusReply::Silent:
            return true;
        case StatusReply::None:
            return answer(0, {});
        case StatusReply::Unavailable:
            return answer(-17, {});
        case StatusReply::Block:
            break;
        }
        const std::string block = state_.StatusBlock();
        // Counts only the blocks, not the other kinds of reply; Describe shows it as "answers".
        ++statusAnswers_;
        return answer(static_cast<std::int32_t>(block.size()), block);
    }
    case FrameKind::Attach:
        if (body.size() != 4 || !state_.HasChannel(ReadU32(body, 0)))
            return answer(-1, {});
        // From the next frame on this connection takes only Send, even if that frame came in the
        // same read. The channel kept here decides how its commands are decoded.
        client.attached = true;
        client.channel = ReadU32(body, 0);
        return answer(0, {});
    case FrameKind::Set: {
        std::istringstream lines(body);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty())
                continue;
            // Stops at the first bad line; the lines before it stay in force.
            if (std::string problem = state_.Set(line); !problem.empty())
                return answer(-1, problem);
        }
        return answer(0, {});
    }
    case FrameKind::State:
        return answer(0, Describe());
    default:
        return false;
    }
}

// Only a reset changes the printer's state. Other commands just get their answer, and bytes that
// were no command get none.
void SimPrinter::HandleCommandBytes(Client& client, const std::string& bytes) {
    const CommandReply reply =
        client.channel == kNetworkChannel ? AnswerNetworkCommand(bytes) : AnswerLocalCommand(bytes);
    if (reply.effect == CommandEffect::Reset) {
        // A reset clears what the printer reports as wrong with the last exchange.
        state_.Set("protoerr=0");
        state_.Set("aux2=0");
    }
    if (!reply.answer.empty())
        WriteFrame(client.stream, FrameKind::Data, reply.answer, kWriteMs);
}

void SimPrinter::PlayScenario(Clock::time_point now) {
    if (!playing_ || now < stepEnds_)
        return;
    // A job that prints holds the timeline; the step goes on when the job is done.
    if (jobs_ != nullptr && jobs_->busy()) {
        // Moves the deadline on while the job prints; left in the past, it would make Serve wait 0
        // ms and spin.
        stepEnds_ = now + std::chrono::milliseconds(100);
        return;
    }
    std::size_t next = step_ + 1;
    if (next >= scenario_.steps.size()) {
        if (!scenario_.loop) {
            playing_ = false; // the last step stays
            return;
        }
        next = 0;
    }
    ApplyStep(next);
}

// Changes only the settings the step names. When a loop returns to step 0, whatever that step
// leaves out therefore keeps its value from the last round.
void SimPrinter::ApplyStep(std::size_t index) {
    step_ = index;
    const ScenarioStep& step = scenario_.steps[index];
    for (const std::string& assignment : step.assignments)
        state_.Set(assignment);
    // Timed from the moment of applying, so lateness in one step is not made up by shortening the
    // next.
    stepEnds_ = Clock::now() + std::chrono::milliseconds(step.durationMs);
}

std::string SimPrinter::Describe() const {
    std::string text = "device=" + device_ + "\nanswers=" + std::to_string(statusAnswers_) + "\n";
    // step_ is a valid index whenever there are steps, as SetScenario applies step 0 at once. The
    // label stays after a "once" scenario has ended.
    if (!scenario_.steps.empty())
        text += "step=" + scenario_.steps[step_].label + "\n";
    if (jobs_ != nullptr && jobs_->busy())
        text += jobs_->Describe() + "\n";
    return text + state_.Describe();
}

} // namespace orbsim
