// The link a device's kind calls for.
#include "outside/twapi/ChannelLink.h"

#include "outside/twapi/IppLink.h"
#include "outside/twapi/SimLink.h"
#include "outside/twapi/SnmpLink.h"

namespace twapi {

std::unique_ptr<ChannelLink> MakeChannelLink(const DeviceAddress& device, std::uint32_t id,
                                             ChannelLink::Deliver deliver) {
    switch (device.kind) {
    case DeviceKind::Simulated:
        return std::make_unique<SimLink>(device.name, id, std::move(deliver));
    case DeviceKind::Snmp:
        return std::make_unique<SnmpLink>(device, id, std::move(deliver));
    case DeviceKind::Ipp:
        return std::make_unique<IppLink>(device, std::move(deliver));
    }
    return nullptr;
}

} // namespace twapi
