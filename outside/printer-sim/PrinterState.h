// What one simulated page printer is and shows: its identity and every field of its status block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbsim {

// How the printer answers a status request.
enum class StatusReply { Block, None, Unavailable, Silent };

class PrinterState {
public:
    PrinterState();

    // Changes one setting ("status=1000", "owner=PC7", "tray1level=-1" ...). Numbers may be written in
    // decimal or 0x-hex. Answers an empty text, or what is wrong.
    std::string Set(const std::string& assignment);
    // The value of one setting as Describe writes it; empty for an unknown key.
    std::string Value(const std::string& key) const;
    // Every setting as "KEY=VALUE" lines, in a fixed order.
    std::string Describe() const;

    std::string DeviceId() const;
    // The channel list: pairs of 32-bit channel id and capability bits, little-endian.
    std::string ChannelList() const;
    bool HasChannel(std::uint32_t id) const;
    bool network() const { return network_ != 0; }
    StatusReply reply() const { return reply_; }
    // The status block as the printer sends it.
    std::string StatusBlock() const;
    // Milliseconds the printer takes per page of a spooled job.
    int pageMs() const { return pageMs_; }

private:
    struct Number {
        const char* key;
        long long value;
        long long min;
        long long max;
    };
    long long Get(const char* key) const;

    std::string model_ = "ORB Page 1";
    std::string deviceId_; // a whole device ID that replaces the built one when set
    std::string owner_;
    StatusReply reply_ = StatusReply::Block;
    std::vector<Number> numbers_;
    int pageMs_ = 2000;
    int network_ = 0;
};

// This computer's name, for an owner text of "@this".
std::string ThisComputer();

} // namespace orbsim
