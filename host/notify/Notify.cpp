// This file shows the balloons of Notify.h: texts in UTF-8, urgency by kind, and the memory of each
// source's last notification, so that the next one replaces it.
#include "host/notify/Notify.h"

#include "host/base/CodePage.h"
#include "host/base/Root.h"
#include "host/notify/NotificationBus.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>

namespace host {

namespace {

// The body may carry markup; a printer's text must not.
std::string EscapeMarkup(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::uint8_t UrgencyOf(DWORD infoFlags) {
    switch (infoFlags & 0xF) {
    case NIIF_ERROR:
        return 2;
    case NIIF_WARNING:
        return 1;
    default:
        return 0;
    }
}

std::string ProgramName() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "orb";
    const std::string self(path, static_cast<std::size_t>(length));
    return self.substr(self.find_last_of('/') + 1);
}

// Where a source's last notification id is kept: one small file per source below run/, named by a hash
// of the source as it compares (std::hash is fixed within a build, and the files live only as long as
// the desktop session's ids mean something).
std::string IdFile(const std::string& source) {
    std::string folded = source;
    for (char& c : folded)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return RootSubdirectory("run") + "/balloon-" + std::to_string(std::hash<std::string>{}(folded)) + ".id";
}

} // namespace

BOOL ShowNotifyBalloon(LPCSTR source, LPCSTR title, LPCSTR text, DWORD infoFlags, HICON icon) {
    notify::Notification notification;
    notification.appName = ProgramName();
    notification.desktopEntry = notification.appName;
    notification.summary = AcpToUtf8(title != nullptr ? title : "");
    notification.body = EscapeMarkup(AcpToUtf8(text != nullptr ? text : ""));
    notification.urgency = UrgencyOf(infoFlags);
    if (IconPixels pixels; icon != nullptr && GetIconPixels(icon, pixels))
        notification.image = std::move(pixels);
    // Held across the call, so that two processes showing balloons of one source take turns.
    const int fd = open(IdFile(source != nullptr ? source : "").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        flock(fd, LOCK_EX);
    char saved[16] = {};
    if (fd >= 0 && read(fd, saved, sizeof saved - 1) > 0)
        notification.replacesId = static_cast<std::uint32_t>(std::strtoul(saved, nullptr, 10));
    const std::uint32_t id = notify::PostNotification(notification);
    if (fd >= 0) {
        if (id != 0 && ftruncate(fd, 0) == 0) {
            const std::string number = std::to_string(id);
            // A lost id only lets the next balloon stack once.
            [[maybe_unused]] const ssize_t written = pwrite(fd, number.data(), number.size(), 0);
        }
        close(fd);
    }
    return id != 0 ? TRUE : FALSE;
}

} // namespace host
