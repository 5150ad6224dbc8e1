// This file speaks org.freedesktop.Notifications over sd-bus.
//
// sd-bus (libsystemd) rather than libdbus or GDBus: it has a typed message API with containers that
// checks signatures as it builds, object vtables that answer Properties and Introspectable by themselves
// (the resident helper's tray icon uses them), and it needs no main loop of its own (GDBus would bring
// GLib's) — a call here is one blocking round trip with a timeout.
#include "host/notify/NotificationBus.h"

#include <systemd/sd-bus.h>

#include <memory>

namespace host::notify {

namespace {

constexpr std::uint64_t kReplyTimeoutUsec = 2'000'000;

struct BusDeleter {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageDeleter {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using UniqueBus = std::unique_ptr<sd_bus, BusDeleter>;
using UniqueMessage = std::unique_ptr<sd_bus_message, MessageDeleter>;

int AppendImage(sd_bus_message* m, const IconPixels& image) {
    int r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0)
        r = sd_bus_message_append(m, "s", "image-data");
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'v', "(iiibiiay)");
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'r', "iiibiiay");
    if (r >= 0)
        r = sd_bus_message_append(m, "iiibii", image.width, image.height, image.width * 4, 1, 8, 4);
    if (r >= 0)
        r = sd_bus_message_append_array(m, 'y', image.rgba.data(), image.rgba.size());
    for (int i = 0; i < 3 && r >= 0; ++i)
        r = sd_bus_message_close_container(m);
    return r;
}

int AppendHints(sd_bus_message* m, const Notification& n) {
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    if (r >= 0)
        r = sd_bus_message_append(m, "{sv}", "urgency", "y", n.urgency);
    if (r >= 0 && !n.desktopEntry.empty())
        r = sd_bus_message_append(m, "{sv}", "desktop-entry", "s", n.desktopEntry.c_str());
    if (r >= 0 && n.image)
        r = AppendImage(m, *n.image);
    if (r >= 0)
        r = sd_bus_message_close_container(m);
    return r;
}

} // namespace

std::uint32_t PostNotification(const Notification& n) {
    sd_bus* opened = nullptr;
    if (sd_bus_open_user(&opened) < 0)
        return 0;
    UniqueBus bus(opened);
    sd_bus_message* created = nullptr;
    if (sd_bus_message_new_method_call(bus.get(), &created, "org.freedesktop.Notifications",
                                       "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                       "Notify") < 0)
        return 0;
    UniqueMessage call(created);
    int r = sd_bus_message_append(call.get(), "susss", n.appName.c_str(), n.replacesId, "", n.summary.c_str(),
                                  n.body.c_str());
    if (r >= 0)
        r = sd_bus_message_append(call.get(), "as", 0);
    if (r >= 0)
        r = AppendHints(call.get(), n);
    if (r >= 0)
        r = sd_bus_message_append(call.get(), "i", -1);
    if (r < 0)
        return 0;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* answered = nullptr;
    r = sd_bus_call(bus.get(), call.get(), kReplyTimeoutUsec, &error, &answered);
    sd_bus_error_free(&error);
    if (r < 0)
        return 0;
    UniqueMessage reply(answered);
    std::uint32_t id = 0;
    return sd_bus_message_read(reply.get(), "u", &id) < 0 ? 0 : id;
}

} // namespace host::notify
