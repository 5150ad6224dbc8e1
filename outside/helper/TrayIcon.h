// The resident helper's tray icon: a StatusNotifierItem (org.kde.StatusNotifierItem) on the session bus
// with its menu (com.canonical.dbusmenu), registered with the desktop's StatusNotifierWatcher.
#pragma once

#include "MonitoredPrinters.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <systemd/sd-bus.h>

class TrayIcon {
public:
    // The icon's pixels as the protocol carries them: ARGB32, network byte order, top row first.
    struct Pixmap {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> argb;
        bool operator==(const Pixmap&) const = default;
    };

    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Connects to the session bus, offers the item and its menu and registers with the watcher; without
    // a watcher it says so once (on stderr and in `log`) and registers when one appears. False when there
    // is no session bus.
    bool Start(void (*log)(const std::string&));
    // Shows these printers: the icon, the tooltip with their states and the menu follow.
    void Show(const std::vector<MonitoredPrinter>& printers, const Pixmap& icon);
    // Serves the bus for up to `milliseconds`.
    void Serve(int milliseconds);

private:
    static int GetItemProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                               void* self, sd_bus_error*);
    static int GetMenuProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                               void* self, sd_bus_error*);
    static int OnItemMethod(sd_bus_message* call, void* self, sd_bus_error*);
    static int OnGetLayout(sd_bus_message* call, void* self, sd_bus_error*);
    static int OnGetGroupProperties(sd_bus_message* call, void* self, sd_bus_error*);
    static int OnGetProperty(sd_bus_message* call, void* self, sd_bus_error*);
    static int OnEvent(sd_bus_message* call, void* self, sd_bus_error*);
    static int OnEventGroup(sd_bus_message* call, void* self, sd_bus_error*);
    static int OnAboutToShow(sd_bus_message* call, void* self, sd_bus_error*);
    static int OnAboutToShowGroup(sd_bus_message* call, void* self, sd_bus_error*);
    static int OnWatcherOwner(sd_bus_message* signal, void* self, sd_bus_error*);

    void Register();
    std::string Tooltip() const;
    int AppendItem(sd_bus_message* reply, int id, int depth) const;
    int AppendProperties(sd_bus_message* reply, int id) const;
    bool IsItem(int id) const;
    void Activate(int id) const;

    sd_bus* bus_ = nullptr;
    std::vector<sd_bus_slot*> slots_;
    std::string serviceName_;
    void (*log_)(const std::string&) = nullptr;
    bool toldNoWatcher_ = false;
    std::vector<MonitoredPrinter> printers_;
    Pixmap icon_;
    std::uint32_t revision_ = 1;
};
