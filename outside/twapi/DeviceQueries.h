// The questions the library asks a device outside an open channel's data: its device ID, its
// channel list and its status block, for each kind of device.
#pragma once

#include "outside/twapi/DeviceAddress.h"

#include <cstdint>
#include <string>

namespace twapi {

// Every query answers 0 or a library error code and ends within timeoutMs.
int QueryDeviceId(const DeviceAddress& device, int timeoutMs, std::string* deviceId);
// Pairs of 32-bit little-endian channel id and capability bits, and their count.
int QueryChannels(const DeviceAddress& device, int timeoutMs, std::string* list, int* count);
// The status block of channel `channel`: 0 with the block (empty: the device has none), TW_ERR_NO_STATUS,
// or an error. A real printer's block is synthesised from its report; what it said in its own words
// is kept as the device's state text.
int QueryStatus(const DeviceAddress& device, std::uint32_t channel, int timeoutMs, std::string* block);

// The state text of the device's last status: the condition that chose the status number and the
// printer's own words ("media-empty tray 2: Tray 2 is empty"); empty for the simulated printer.
std::string LastStateText(const DeviceAddress& device);

// The channels every real printer offers: the status channel and the network command channel.
inline constexpr std::uint32_t kStatusChannel = 0x10000006;
inline constexpr std::uint32_t kNetworkChannel = 0x4;

} // namespace twapi
