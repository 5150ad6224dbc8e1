// The freedesktop notification call on the session bus (private to host/notify).
#pragma once

#include "host/notify/IconPixels.h"

#include <cstdint>
#include <optional>
#include <string>

namespace host::notify {

struct Notification {
    std::uint32_t replacesId = 0; // 0: a new notification
    std::string appName;
    std::string desktopEntry;
    std::string summary;      // UTF-8
    std::string body;         // UTF-8, markup escaped
    std::uint8_t urgency = 1; // 0 low, 1 normal, 2 critical
    std::optional<IconPixels> image;
};

// Posts the notification; the server's id for it, or 0 when it could not be posted.
std::uint32_t PostNotification(const Notification& notification);

} // namespace host::notify
