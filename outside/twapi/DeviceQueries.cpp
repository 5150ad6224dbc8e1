// Device ID, channel list and status of a device, by its kind.
#include "outside/twapi/DeviceQueries.h"

#include "outside/twapi/IppPrinter.h"
#include "outside/twapi/SnmpPrinter.h"
#include "outside/twapi/StatusSynthesis.h"
#include "outside/twapi/TwApi.h"

#include "outside/printer-sim/SimProtocol.h"

#include <map>
#include <mutex>

namespace twapi {

namespace {

// Capability bits: bit 2 carries status blocks, bit 15 marks a network channel.
constexpr std::uint32_t kStatusCapable = 0x4;
constexpr std::uint32_t kNetworkBit = 0x8000;

// Names the device for the state text map. An SNMP device has no URI and is keyed by host and
// port, such as "snmp:lab:161"; the community is left out, so settings that differ just in it
// share one text.
std::string Key(const DeviceAddress& device) {
    return device.kind == DeviceKind::Simulated ? "orbsim:" + device.name
           : device.uri.empty()                 ? "snmp:" + device.host + ":" + std::to_string(device.port)
                                                : device.uri;
}

// The mutex guards the map in both directions: QueryStatus writes it through KeepStateText and
// LastStateText reads it. An entry is overwritten by the next status query of the same device and
// is not removed.
struct StateTexts {
    std::mutex mutex;
    std::map<std::string, std::string> texts;
};

StateTexts& TheStateTexts() {
    static StateTexts texts;
    return texts;
}

void KeepStateText(const DeviceAddress& device, std::string text) {
    std::lock_guard lock(TheStateTexts().mutex);
    TheStateTexts().texts[Key(device)] = std::move(text);
}

// Lowest byte first, whatever the byte order of the host: 0x8004 becomes 04 80 00 00.
std::string U32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Two results come back: the return value says whether the exchange took place, and *result holds
// the simulator's own answer, which means something only after a return of 0.
int AskSimulated(const DeviceAddress& device, orbsim::FrameKind kind, const std::string& body, int timeoutMs,
                 std::int32_t* result, std::string* answer) {
    return orbsim::Ask(device.name, kind, body, timeoutMs, result, answer) ? 0 : TW_ERR_UNREACHABLE;
}

} // namespace

int QueryDeviceId(const DeviceAddress& device, int timeoutMs, std::string* deviceId) {
    switch (device.kind) {
    case DeviceKind::Simulated: {
        std::int32_t result = 0;
        return AskSimulated(device, orbsim::FrameKind::DeviceId, {}, timeoutMs, &result, deviceId);
    }
    case DeviceKind::Snmp:
        return ReadSnmpDeviceId(device, timeoutMs, deviceId);
    case DeviceKind::Ipp:
        return ReadIppDeviceId(device, timeoutMs, deviceId);
    }
    return TW_ERR_NO_DEVICE;
}

int QueryChannels(const DeviceAddress& device, int timeoutMs, std::string* list, int* count) {
    // A real printer is not contacted for this: it gets the fixed list of two pairs, so the query
    // succeeds even while the printer is off.
    if (device.kind == DeviceKind::Simulated) {
        std::int32_t result = 0;
        if (int asked = AskSimulated(device, orbsim::FrameKind::Channels, {}, timeoutMs, &result, list);
            asked != 0)
            return asked;
        // A channel takes 8 bytes, so a result of 3 needs a list of 24. Testing for zero and below
        // first keeps a negative result out of the unsigned cast.
        if (result <= 0 || list->size() != static_cast<std::size_t>(result) * 8)
            return TW_ERR_NO_CHANNEL;
        *count = result;
        return 0;
    }
    *list = U32(kStatusChannel) + U32(kStatusCapable | kNetworkBit) + U32(kNetworkChannel) + U32(kNetworkBit);
    *count = 2;
    return 0;
}

int QueryStatus(const DeviceAddress& device, std::uint32_t channel, int timeoutMs, std::string* block) {
    switch (device.kind) {
    case DeviceKind::Simulated: {
        std::int32_t result = 0;
        if (int asked =
                AskSimulated(device, orbsim::FrameKind::Status, U32(channel), timeoutMs, &result, block);
            asked != 0)
            return asked;
        // Zero means that there is no block; clearing the string is how the caller sees that.
        if (result == 0) {
            block->clear();
            return 0;
        }
        if (result < 0)
            return result == TW_ERR_NO_STATUS ? TW_ERR_NO_STATUS : TW_ERR_FAILED;
        return 0;
    }
    case DeviceKind::Snmp:
    case DeviceKind::Ipp: {
        // Tested before any request is sent, so a wrong channel costs no network time.
        if (channel != kStatusChannel)
            return TW_ERR_NO_STATUS;
        PrinterReport report;
        const int read = device.kind == DeviceKind::Snmp ? ReadSnmpReport(device, timeoutMs, &report)
                                                         : ReadIppReport(device, timeoutMs, &report);
        if (read != 0) {
            // Replaces the text of an earlier good read, so that LastStateText does not go on
            // showing an old condition.
            KeepStateText(device, "no answer");
            return read;
        }
        KeepStateText(device, MapReport(report).reason);
        *block = SynthesiseStatusBlock(report);
        return 0;
    }
    }
    return TW_ERR_NO_DEVICE;
}

std::string LastStateText(const DeviceAddress& device) {
    std::lock_guard lock(TheStateTexts().mutex);
    // find rather than operator[], so that asking about an unknown device adds no entry. The text
    // is copied while the lock is held.
    auto it = TheStateTexts().texts.find(Key(device));
    return it == TheStateTexts().texts.end() ? std::string() : it->second;
}

} // namespace twapi
