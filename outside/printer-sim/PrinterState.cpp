// The simulated printer's identity and status fields: set by assignment, described, sent as a block.
#include "outside/printer-sim/PrinterState.h"

#include "host/base/SystemInfo.h"

#include <cstdlib>
#include <cstring>

namespace orbsim {

namespace {

constexpr std::uint32_t kStatusChannel = 0x10000006;
constexpr std::uint32_t kNetworkChannel = 0x4;
// Capability bits: bit 2 marks a channel that carries status blocks, bit 15 a network channel.
constexpr std::uint32_t kStatusCapable = 0x4;
constexpr std::uint32_t kNetworkBit = 0x8000;

// Base 0 lets strtoll accept the 0x prefix, so "0x10" gives 16. The end pointer must reach the
// terminator, which rejects "12x"; the empty text is refused beforehand because strtoll would read
// it as 0 with nothing left over.
bool ParseNumber(const std::string& text, long long* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 0);
    return end != nullptr && *end == '\0';
}

// Set matches its input against these names and Describe prints them, so a described reply can be
// set again. A new StatusReply value needs a name here and a place in the list in Set.
const char* ReplyName(StatusReply reply) {
    switch (reply) {
    case StatusReply::None:
        return "none";
    case StatusReply::Unavailable:
        return "unavailable";
    case StatusReply::Silent:
        return "silent";
    case StatusReply::Block:
        break;
    }
    return "block";
}

} // namespace

std::string ThisComputer() {
    char name[64] = {};
    host::DWORD size = sizeof name;
    // size goes in as the room in the buffer and comes back as the length of the name. A failed
    // call gives an empty text.
    return host::GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

// Each entry is key, starting value, lowest and highest allowed value. Describe lists the entries
// in this order, and StatusBlock finds them by key, so renaming one here means renaming it there
// too.
PrinterState::PrinterState()
    : numbers_{
          {"status", 1000, 0, 0xFFFF},   {"jobmode", 0, 0, 255},         {"activity", 1, -128, 127},
          {"aux1", 0, 0, 0xFFFF},        {"aux2", 0, 0, 0xFFFF},         {"hold", 0, 0, 255},
          {"protoerr", 0, 0, 255},       {"warnings", 0, 0, 0xFFFF},     {"toner", 100, 0, 255},
          {"gauge0", 0, 0, 255},         {"gauge1", 0, 0, 255},          {"gauge2", 0, 0, 255},
          {"extra0", 0, 0, 255},         {"extra1", 0, 0, 255},          {"extra2", 0, 0, 255},
          {"tray1size", 4, 0, 255},      {"tray2size", 4, 0, 255},       {"tray3size", 0, 0, 255},
          {"tray4size", 0, 0, 255},      {"tray1level", 100, -128, 127}, {"tray2level", 100, -128, 127},
          {"tray3level", -1, -128, 127}, {"tray4level", -1, -128, 127},  {"blocksize", 256, 0, 4096},
      } {}

// An unknown key gives 0 instead of an error, so a misspelt key in StatusBlock would show up only
// as a zero byte.
long long PrinterState::Get(const char* key) const {
    for (const Number& n : numbers_)
        if (std::strcmp(n.key, key) == 0)
            return n.value;
    return 0;
}

std::string PrinterState::Set(const std::string& assignment) {
    // Only the first '=' splits, so a value may itself contain '='. An empty value is allowed:
    // "owner=" clears the owner.
    const auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0)
        return "not KEY=VALUE: " + assignment;
    const std::string key = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);
    if (key == "model") {
        model_ = value;
        return {};
    }
    if (key == "deviceid") {
        deviceId_ = value;
        return {};
    }
    if (key == "owner") {
        // The name is looked up when the setting is made, so Describe and Value show the actual
        // computer name and not "@this".
        owner_ = value == "@this" ? ThisComputer() : value;
        if (owner_.size() > 64)
            return "owner: longer than 64 characters";
        return {};
    }
    if (key == "reply") {
        for (StatusReply r :
             {StatusReply::Block, StatusReply::None, StatusReply::Unavailable, StatusReply::Silent})
            if (value == ReplyName(r)) {
                reply_ = r;
                return {};
            }
        return "reply: one of block, none, unavailable, silent";
    }
    // Every setting from here on is numeric. The text settings are handled above because their
    // values would fail this test.
    long long number = 0;
    if (!ParseNumber(value, &number))
        return key + ": not a number: " + value;
    if (key == "network") {
        // Any number other than 0 counts as on and is described as 1.
        network_ = number != 0;
        return {};
    }
    if (key == "pagems") {
        if (number < 0 || number > 600000)
            return "pagems: between 0 and 600000";
        pageMs_ = static_cast<int>(number);
        return {};
    }
    for (Number& n : numbers_) {
        if (key != n.key)
            continue;
        // The range is tested before the store, so a refused number leaves the old value in place.
        if (number < n.min || number > n.max)
            return key + ": between " + std::to_string(n.min) + " and " + std::to_string(n.max);
        n.value = number;
        return {};
    }
    return "no such setting: " + key;
}

std::string PrinterState::Describe() const {
    std::string text = "model=" + model_ + "\n";
    // Writes the ID in effect, which is the built one when none was set.
    text += "deviceid=" + DeviceId() + "\n";
    text += "network=" + std::to_string(network_) + "\n";
    text += std::string("reply=") + ReplyName(reply_) + "\n";
    text += "owner=" + owner_ + "\n";
    text += "pagems=" + std::to_string(pageMs_) + "\n";
    for (const Number& n : numbers_)
        text += std::string(n.key) + "=" + std::to_string(n.value) + "\n";
    return text;
}

// Searches the text of Describe, so it covers the text settings as well as the numbers. The prefix
// includes the '=' and is compared only at line starts, so "tray1" does not match "tray1size=4".
std::string PrinterState::Value(const std::string& key) const {
    const std::string text = Describe();
    const std::string prefix = key + "=";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        if (text.compare(at, prefix.size(), prefix) == 0)
            return text.substr(at + prefix.size(), end - at - prefix.size());
        at = end + 1;
    }
    return {};
}

// Setting "deviceid=" with no value brings the built ID back, which follows later changes of the
// model.
std::string PrinterState::DeviceId() const {
    if (!deviceId_.empty())
        return deviceId_;
    return "MFG:NORVA;CMD:PCL,ORB;MDL:" + model_ + ";CLS:PRINTER;";
}

// Each pair takes 8 bytes, lowest byte first. With the network off the list is 06 00 00 10 04 00
// 00 00; with it on, the first pair's bits become 04 80 00 00 and a second pair follows, 16 bytes
// in all.
std::string PrinterState::ChannelList() const {
    std::string list;
    auto pair = [&list](std::uint32_t id, std::uint32_t bits) {
        for (std::uint32_t v : {id, bits})
            for (int i = 0; i < 4; ++i)
                list += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    pair(kStatusChannel, kStatusCapable | (network_ ? kNetworkBit : 0));
    if (network_)
        pair(kNetworkChannel, kNetworkBit);
    return list;
}

// Must accept the same ids that ChannelList hands out, since SimPrinter checks status and attach
// requests against it.
bool PrinterState::HasChannel(std::uint32_t id) const {
    return id == kStatusChannel || (network_ && id == kNetworkChannel);
}

std::string PrinterState::StatusBlock() const {
    const std::size_t size = static_cast<std::size_t>(Get("blocksize"));
    // Built with at least 256 bytes so that every fixed offset below exists, then cut to the
    // wanted size at the end. A blocksize of 100 is filled as 256 bytes and sent as 100; 0 gives
    // an empty block.
    std::string block(size < 256 ? 256 : size, '\0');
    auto put = [&block](std::size_t offset, long long value) {
        // Keeps the low 8 bits only, so a negative level of -1 is sent as FF.
        block[offset] = static_cast<char>(value & 0xFF);
    };
    put(0, 0xFF);
    put(2, Get("protoerr"));
    put(3, 0xFC); // the length of what follows the 4-byte header, as a 256-byte block has it
    put(16, 0xC2);
    put(17, Get("jobmode"));
    // Low byte first: status 1002 is 0x03EA, so EA goes to offset 18 and 03 to offset 19.
    put(18, Get("status"));
    put(19, Get("status") >> 8);
    put(20, Get("aux1"));
    put(21, Get("aux1") >> 8);
    put(22, Get("aux2"));
    put(23, Get("aux2") >> 8);
    put(36, Get("hold"));
    put(41, Get("activity"));
    // The owner fills offsets 45 to 108, padded with spaces and without a terminator.
    for (std::size_t i = 0; i < 64; ++i)
        block[45 + i] = i < owner_.size() ? owner_[i] : ' ';
    put(117, Get("warnings") >> 8); // the warning word travels high byte first
    put(118, Get("warnings"));
    put(119, Get("gauge0"));
    put(120, Get("gauge1"));
    put(121, Get("gauge2"));
    put(122, Get("toner"));
    put(125, Get("extra0"));
    put(127, Get("extra1"));
    const char* sizes[] = {"tray1size", "tray2size", "tray3size", "tray4size"};
    const char* levels[] = {"tray1level", "tray2level", "tray3level", "tray4level"};
    for (int t = 0; t < 4; ++t) {
        put(129 + t, Get(sizes[t]));
        put(135 + t, Get(levels[t]));
    }
    put(144, Get("extra2"));
    // A block size below the usable 251 bytes is how a test sees a short block.
    block.resize(size);
    return block;
}

} // namespace orbsim
