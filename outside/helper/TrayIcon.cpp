// This file serves the tray icon's two objects on the session bus with sd-bus: the item
// (/StatusNotifierItem) and its menu (/MenuBar). sd-bus answers Properties and Introspectable from the
// vtables itself; the same library carries host's desktop notifications.
#include "TrayIcon.h"

#include "host/base/CodePage.h"
#include "host/kernel/Process.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Publishes the printers as a desktop tray item with a menu, answering the session bus from the
// state that Show last stored. Start comes first: it opens the bus, adds both objects, takes a
// service name and announces it to the watcher. After that the owner alternates Show, which
// replaces the printers and icon and signals what changed, with Serve, inside which the static
// handlers run on the caller's thread, so the shared members need no lock. Menu rows are not
// stored: their ids are computed from a printer's position in the list. A click ends in Activate,
// which starts another program.
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
constexpr char kMenuPath[] = "/MenuBar";
constexpr char kMenuInterface[] = "com.canonical.dbusmenu";
constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr std::uint64_t kCallTimeoutUsec = 2'000'000;

// Menu ids: 0 the root; per printer i a submenu 1 + 3i with "Status window" 2 + 3i and "Preferences" 3 + 3i.
constexpr int kItemsPerPrinter = 3;
// Id 5 gives (5 - 1) / 3 = 1, the second printer. The root's id 0 would also give 0 here, so
// callers have to deal with the root themselves.
int PrinterOf(int id) {
    return (id - 1) / kItemsPerPrinter;
}
// Id 5 gives 4 % 3 = 1, the status window row. The root's id 0 gives -1, which is none of the
// roles.
int RoleOf(int id) {
    return (id - 1) % kItemsPerPrinter; // 0 submenu, 1 status window, 2 preferences
}

// A menu label: '_' marks the access key in dbusmenu, so a name's own underscores are doubled.
std::string MenuLabel(const std::string& text) {
    // The name Lab_1 becomes Lab__1. Conversion to UTF-8 comes first because there the byte '_' is
    // no part of a longer character, while in a code page such as 932 it can be a trail byte.
    std::string label;
    for (char c : host::AcpToUtf8(text)) {
        if (c == '_')
            label += '_';
        label += c;
    }
    return label;
}

// Writes an array of pixmaps holding one entry, or none when the width is 0. As elsewhere in this
// file, r carries sd-bus's negative error code, and a step runs only if the one before it
// succeeded.
int AppendPixmap(sd_bus_message* m, const TrayIcon::Pixmap& icon) {
    int r = sd_bus_message_open_container(m, 'a', "(iiay)");
    if (r >= 0 && icon.width > 0) {
        r = sd_bus_message_open_container(m, 'r', "iiay");
        if (r >= 0)
            r = sd_bus_message_append(m, "ii", icon.width, icon.height);
        if (r >= 0)
            r = sd_bus_message_append_array(m, 'y', icon.argb.data(), icon.argb.size());
        if (r >= 0)
            r = sd_bus_message_close_container(m);
    }
    return r >= 0 ? sd_bus_message_close_container(m) : r;
}

} // namespace

TrayIcon::TrayIcon() = default;

TrayIcon::~TrayIcon() {
    // The registrations are released before the connection they belong to. The flush then sends
    // messages that are still queued before closing.
    for (sd_bus_slot* slot : slots_)
        sd_bus_slot_unref(slot);
    if (bus_ != nullptr)
        sd_bus_flush_close_unref(bus_);
}

bool TrayIcon::Start(void (*log)(const std::string&)) {
    // Static because sd-bus keeps a pointer to the table and does not copy it, so it has to
    // outlive the registration. The zero offsets mean that handlers receive the registered
    // pointer, this object, unchanged.
    static const sd_bus_vtable item[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("Category", "s", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("Id", "s", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("Title", "s", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("Status", "s", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("WindowId", "i", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("IconName", "s", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("IconPixmap", "a(iiay)", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("OverlayIconName", "s", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("AttentionIconName", "s", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("AttentionMovieName", "s", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("ItemIsMenu", "b", GetItemProperty, 0, 0),
        SD_BUS_PROPERTY("Menu", "o", GetItemProperty, 0, 0),
        SD_BUS_METHOD("Activate", "ii", "", OnItemMethod, 0),
        SD_BUS_METHOD("SecondaryActivate", "ii", "", OnItemMethod, 0),
        SD_BUS_METHOD("ContextMenu", "ii", "", OnItemMethod, 0),
        SD_BUS_METHOD("Scroll", "is", "", OnItemMethod, 0),
        SD_BUS_SIGNAL("NewTitle", "", 0),
        SD_BUS_SIGNAL("NewIcon", "", 0),
        SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
        SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
        SD_BUS_SIGNAL("NewToolTip", "", 0),
        SD_BUS_SIGNAL("NewStatus", "s", 0),
        SD_BUS_VTABLE_END,
    };
    // Sd-bus compares a call's arguments with the input signature before running the handler, so a
    // handler can read them in that order without checking types. A changed signature needs its
    // handler changed with it.
    static const sd_bus_vtable menu[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("Version", "u", GetMenuProperty, 0, 0),
        SD_BUS_PROPERTY("TextDirection", "s", GetMenuProperty, 0, 0),
        SD_BUS_PROPERTY("Status", "s", GetMenuProperty, 0, 0),
        SD_BUS_PROPERTY("IconThemePath", "as", GetMenuProperty, 0, 0),
        SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", OnGetLayout, 0),
        SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", OnGetGroupProperties, 0),
        SD_BUS_METHOD("GetProperty", "is", "v", OnGetProperty, 0),
        SD_BUS_METHOD("Event", "isvu", "", OnEvent, 0),
        SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", OnEventGroup, 0),
        SD_BUS_METHOD("AboutToShow", "i", "b", OnAboutToShow, 0),
        SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", OnAboutToShowGroup, 0),
        SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
        SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
        SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
        SD_BUS_VTABLE_END,
    };
    // Stored before anything else because Register, called at the end, logs through it without a
    // null check.
    log_ = log;
    if (sd_bus_open_user(&bus_) < 0) {
        // A null bus_ is what Show, Serve and the destructor test to work without a connection.
        bus_ = nullptr;
        return false;
    }
    // The helper's loop waits on its calls to the watcher: one that hangs holds it two seconds, not the
    // bus's default 25.
    sd_bus_set_method_call_timeout(bus_, kCallTimeoutUsec);
    sd_bus_slot* slot = nullptr;
    // The object's address goes along and comes back as self in the handlers, so the object must
    // stay at this address while its slots exist.
    if (sd_bus_add_object_vtable(bus_, &slot, kItemPath, kItemInterface, item, this) < 0)
        return false;
    // Kept at once, so the destructor releases it even if a later step makes Start fail.
    slots_.push_back(slot);
    if (sd_bus_add_object_vtable(bus_, &slot, kMenuPath, kMenuInterface, menu, this) < 0)
        return false;
    slots_.push_back(slot);
    // A watcher that comes (or comes back) later gets the item then.
    if (sd_bus_match_signal(bus_, &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus", "NameOwnerChanged", OnWatcherOwner, this) >= 0)
        slots_.push_back(slot);
    // Process 4321 gets org.kde.StatusNotifierItem-4321-1. The name is requested after the objects
    // are added, so whoever sees it can already query them.
    serviceName_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
    if (sd_bus_request_name(bus_, serviceName_.c_str(), 0) < 0)
        return false;
    // Comes after the name is owned, as the watcher is told that name. A missing watcher does not
    // make Start fail: the signal match above registers the item when one appears.
    Register();
    return true;
}

// Runs from Start and again when a watcher takes its name. The call blocks until the reply or the
// timeout.
void TrayIcon::Register() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = sd_bus_call_method(bus_, kWatcher, "/StatusNotifierWatcher", kWatcher,
                                     "RegisterStatusNotifierItem", &error, &reply, "s", serviceName_.c_str());
    // Done on both outcomes; just the result code is needed from here on, and both functions
    // accept an unset argument.
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    if (r >= 0) {
        log_("tray: registered as " + serviceName_);
        // Cleared on success, so a later failure is reported again.
        toldNoWatcher_ = false;
        return;
    }
    // Repeated failures stay quiet after the first report until a registration succeeds.
    if (toldNoWatcher_)
        return;
    toldNoWatcher_ = true;
    std::fprintf(stderr,
                 "N_ORBIC1: no StatusNotifierWatcher on the session bus; running without a tray icon\n");
    log_("tray: no StatusNotifierWatcher; running without an icon");
}

int TrayIcon::OnWatcherOwner(sd_bus_message* signal, void* self, sd_bus_error*) {
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    // The match covers name changes of the whole bus, so the name is compared here. An empty new
    // owner means that the watcher went away, and there is nothing to register with then.
    if (sd_bus_message_read(signal, "sss", &name, &oldOwner, &newOwner) >= 0 &&
        std::strcmp(name, kWatcher) == 0 && *newOwner != '\0')
        static_cast<TrayIcon*>(self)->Register();
    return 0;
}

void TrayIcon::Show(const std::vector<MonitoredPrinter>& printers, const Pixmap& icon) {
    // Taken while printers_ still holds the previous list; after the assignment below the old text
    // could not be rebuilt.
    const std::string tooltip = Tooltip();
    // The menu depends on the number, names and order of the printers alone. A change of state,
    // such as "Ready" to "Paused", alters the tooltip but not the layout.
    bool layoutChanged = printers.size() != printers_.size();
    // Stops before indexing when the sizes differ, so i is valid in both lists.
    for (std::size_t i = 0; !layoutChanged && i < printers.size(); ++i)
        layoutChanged = printers[i].name != printers_[i].name;
    const bool iconChanged = !(icon == icon_);
    printers_ = printers;
    icon_ = icon;
    if (bus_ == nullptr)
        return;
    if (iconChanged)
        sd_bus_emit_signal(bus_, kItemPath, kItemInterface, "NewIcon", "");
    // This call sees the new printers, so it compares the new text with the saved one.
    if (Tooltip() != tooltip)
        sd_bus_emit_signal(bus_, kItemPath, kItemInterface, "NewToolTip", "");
    if (layoutChanged) {
        // Raised before the signal, so a GetLayout sent in answer to it returns the same revision.
        // The 0 in the signal names the root: the whole menu is to be read again.
        ++revision_;
        sd_bus_emit_signal(bus_, kMenuPath, kMenuInterface, "LayoutUpdated", "ui", revision_, 0);
    }
}

// Handles bus traffic for about the given time and then returns, so the caller can refresh its
// data between rounds.
void TrayIcon::Serve(int milliseconds) {
    if (bus_ == nullptr) {
        // Without a bus the time is slept away, which keeps a calling loop from spinning.
        usleep(static_cast<useconds_t>(milliseconds) * 1000);
        return;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        // Handles at most one message or step. A positive result means more may be queued, so the
        // loop goes round again without waiting.
        const int r = sd_bus_process(bus_, nullptr);
        if (r < 0) {
            std::this_thread::sleep_until(end); // the bus went away: the helper goes on without it
            return;
        }
        // Idle: waits for traffic, but no longer than what is left. With 300 of 1000 ms gone that
        // is 700,000 microseconds.
        if (r == 0)
            sd_bus_wait(bus_, static_cast<std::uint64_t>(
                                  std::chrono::duration_cast<std::chrono::microseconds>(end - now).count()));
    }
}

// The tooltip's text: one line per printer with its state.
std::string TrayIcon::Tooltip() const {
    std::string text;
    for (const MonitoredPrinter& printer : printers_) {
        if (!text.empty())
            text += '\n';
        // The name is in code page bytes and is converted for the bus; the state texts are plain
        // ASCII already. Two printers give, say, "Lab: Ready", a line break and "Hall: Paused".
        text += host::AcpToUtf8(printer.name) + ": " + printer.state;
    }
    return text;
}

// Serves the item's whole property table, told apart by name. What a branch appends has to match
// the type declared in Start.
int TrayIcon::GetItemProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                              void* self, sd_bus_error*) {
    const auto* tray = static_cast<const TrayIcon*>(self);
    const std::string name = property;
    if (name == "Category")
        return sd_bus_message_append(reply, "s", "Hardware");
    if (name == "Id")
        return sd_bus_message_append(reply, "s", "N_ORBIC1");
    if (name == "Title")
        return sd_bus_message_append(reply, "s", "Printer status");
    if (name == "Status")
        return sd_bus_message_append(reply, "s", "Active");
    if (name == "WindowId")
        return sd_bus_message_append(reply, "i", 0);
    if (name == "IconName") // the desktop's printer icon only while the model's icon is unknown
        return sd_bus_message_append(reply, "s", tray->icon_.width == 0 ? "printer" : "");
    if (name == "IconPixmap")
        return AppendPixmap(reply, tray->icon_);
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
        return AppendPixmap(reply, Pixmap{});
    if (name == "ToolTip") {
        // The tooltip is one structure: icon name, icon pixmaps, title, text. Name and pixmaps are
        // left empty but still have to be written to complete the signature.
        int r = sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
        if (r >= 0)
            r = sd_bus_message_append(reply, "s", "");
        if (r >= 0)
            r = AppendPixmap(reply, Pixmap{});
        if (r >= 0)
            r = sd_bus_message_append(reply, "ss", "Printer status", tray->Tooltip().c_str());
        return r >= 0 ? sd_bus_message_close_container(reply) : r;
    }
    if (name == "ItemIsMenu")
        return sd_bus_message_append(reply, "b", 1);
    if (name == "Menu")
        return sd_bus_message_append(reply, "o", kMenuPath);
    // Fits string properties only. One of another type added to the table needs its own branch
    // above.
    return sd_bus_message_append(reply, "s", ""); // the overlay and attention names: none
}

// The item is a menu only: clicks open the menu, which the desktop shows from /MenuBar.
int TrayIcon::OnItemMethod(sd_bus_message* call, void*, sd_bus_error*) {
    // The empty reply lets the caller's request finish without an error.
    return sd_bus_reply_method_return(call, "");
}

int TrayIcon::GetMenuProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                              void*, sd_bus_error*) {
    const std::string name = property;
    if (name == "Version")
        return sd_bus_message_append(reply, "u", 3u);
    // The 0 is the element count: an empty list of paths.
    if (name == "IconThemePath")
        return sd_bus_message_append(reply, "as", 0);
    return sd_bus_message_append(reply, "s", name == "TextDirection" ? "ltr" : "normal");
}

// With two printers the ids 0 to 6 are items; 7 gives printer 2, which is past the end. Negative
// ids are ruled out before the division. The other methods rely on this check before they index
// printers_.
bool TrayIcon::IsItem(int id) const {
    return id == 0 || (id > 0 && static_cast<std::size_t>(PrinterOf(id)) < printers_.size());
}

// Writes the item's property dictionary. The id must have passed IsItem, as it indexes printers_
// unchecked.
int TrayIcon::AppendProperties(sd_bus_message* reply, int id) const {
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    if (r < 0)
        return r;
    // This property makes the desktop treat the row as a submenu; it applies to the root and to
    // the printer rows.
    if (id == 0 || RoleOf(id) == 0)
        r = sd_bus_message_append(reply, "{sv}", "children-display", "s", "submenu");
    if (r >= 0 && id != 0) {
        // The single underscore in the fixed labels marks S and P as access keys, whereas a
        // printer name goes through MenuLabel to have its own shown literally.
        const std::string label = RoleOf(id) == 0   ? MenuLabel(printers_[PrinterOf(id)].name)
                                  : RoleOf(id) == 1 ? std::string("_Status window")
                                                    : std::string("_Preferences");
        r = sd_bus_message_append(reply, "{sv}", "label", "s", label.c_str());
    }
    return r >= 0 ? sd_bus_message_close_container(reply) : r;
}

// One item as (ia{sv}av), with its children down to `depth` levels (-1: all).
int TrayIcon::AppendItem(sd_bus_message* reply, int id, int depth) const {
    int r = sd_bus_message_open_container(reply, 'r', "ia{sv}av");
    if (r >= 0)
        r = sd_bus_message_append(reply, "i", id);
    if (r >= 0)
        r = AppendProperties(reply, id);
    // Opened for rows without children as well, because the item's signature requires the array
    // even when it is empty.
    if (r >= 0)
        r = sd_bus_message_open_container(reply, 'a', "v");
    std::vector<int> children;
    // The second printer is row 1 + 3 * 1 = 4, and its two entries are 5 and 6. Status window and
    // preferences rows keep an empty list, which ends the recursion.
    if (id == 0)
        for (std::size_t i = 0; i < printers_.size(); ++i)
            children.push_back(1 + kItemsPerPrinter * static_cast<int>(i));
    else if (RoleOf(id) == 0)
        children = {id + 1, id + 2};
    for (int child : children) {
        // At depth 0 the children are left out and the array stays empty.
        if (r < 0 || depth == 0)
            break;
        r = sd_bus_message_open_container(reply, 'v', "(ia{sv}av)");
        // Depth 1 on the root lists the printer rows with empty child arrays, since they are
        // written at depth 0. A negative depth is passed on as -1 and so sets no limit.
        if (r >= 0)
            r = AppendItem(reply, child, depth < 0 ? -1 : depth - 1);
        if (r >= 0)
            r = sd_bus_message_close_container(reply);
    }
    if (r >= 0)
        r = sd_bus_message_close_container(reply);
    return r >= 0 ? sd_bus_message_close_container(reply) : r;
}

int TrayIcon::OnGetLayout(sd_bus_message* call, void* self, sd_bus_error* error) {
    const auto* tray = static_cast<const TrayIcon*>(self);
    int parent = 0;
    int depth = -1;
    // The list of wanted property names that follows is not read; the reply carries the full set.
    if (sd_bus_message_read(call, "ii", &parent, &depth) < 0)
        return -EINVAL;
    if (!tray->IsItem(parent))
        return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "GetLayout: no such item");
    // Starts as null so that the release at the end is valid even if creating the reply fails.
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0)
        r = sd_bus_message_append(reply, "u", tray->revision_);
    if (r >= 0)
        r = tray->AppendItem(reply, parent, depth);
    // With no bus given, sd-bus sends over the connection the message belongs to.
    if (r >= 0)
        r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    // A negative result makes sd-bus answer the call with an error, so the caller is not left
    // waiting.
    return r;
}

int TrayIcon::OnGetGroupProperties(sd_bus_message* call, void* self, sd_bus_error*) {
    const auto* tray = static_cast<const TrayIcon*>(self);
    const int* ids = nullptr;
    std::size_t size = 0;
    // The array points into the message itself, and size is in bytes: 12 bytes are 3 ids.
    if (sd_bus_message_read_array(call, 'i', reinterpret_cast<const void**>(&ids), &size) < 0)
        return -EINVAL;
    // No ids asks for every item.
    std::vector<int> wanted(ids, ids + size / sizeof(int));
    // Ids run without gaps from 0, so the first one that is no item ends the loop.
    if (wanted.empty())
        for (int id = 0; tray->IsItem(id); ++id)
            wanted.push_back(id);
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0)
        r = sd_bus_message_open_container(reply, 'a', "(ia{sv})");
    for (int id : wanted) {
        if (r < 0)
            break;
        // Unknown ids are left out of the reply; the rest of the request is still answered.
        if (!tray->IsItem(id))
            continue;
        r = sd_bus_message_open_container(reply, 'r', "ia{sv}");
        if (r >= 0)
            r = sd_bus_message_append(reply, "i", id);
        if (r >= 0)
            r = tray->AppendProperties(reply, id);
        if (r >= 0)
            r = sd_bus_message_close_container(reply);
    }
    if (r >= 0)
        r = sd_bus_message_close_container(reply);
    if (r >= 0)
        r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int TrayIcon::OnGetProperty(sd_bus_message* call, void* self, sd_bus_error* error) {
    const auto* tray = static_cast<const TrayIcon*>(self);
    int id = 0;
    const char* name = nullptr;
    if (sd_bus_message_read(call, "is", &id, &name) < 0)
        return -EINVAL;
    // Offers the label alone, which the root does not have. The submenu property is available
    // through GetLayout and GetGroupProperties.
    if (!tray->IsItem(id) || id == 0 || std::strcmp(name, "label") != 0)
        return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "GetProperty: no such item or property");
    const std::string label = RoleOf(id) == 0   ? MenuLabel(tray->printers_[PrinterOf(id)].name)
                              : RoleOf(id) == 1 ? std::string("_Status window")
                                                : std::string("_Preferences");
    return sd_bus_reply_method_return(call, "v", "s", label.c_str());
}

// A click on "Status window" or "Preferences" starts orbmon for the printer, found as CreateProcess finds
// a bare program name (beside this helper, then along PATH).
void TrayIcon::Activate(int id) const {
    // A click can arrive for a menu drawn before the list shrank, so the id is checked again
    // against the current printers. Submenu rows start nothing.
    if (id <= 0 || !IsItem(id) || RoleOf(id) == 0)
        return;
    const std::string& printer = printers_[PrinterOf(id)].name;
    // The number after /P is the length of the name in code page bytes: Lab 1 gives orbmon /P5
    // "Lab 1", with /E added for preferences.
    std::string commandLine = "orbmon /P" + std::to_string(printer.size()) + " \"" + printer + "\"";
    if (RoleOf(id) == 2)
        commandLine += " /E";
    host::STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    host::PROCESS_INFORMATION started{};
    // The command line is passed as a writable buffer, as CreateProcess requires, which is why the
    // string is not const.
    if (!host::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, host::FALSE, 0, nullptr, nullptr,
                              &startup, &started)) {
        log_("tray: cannot start " + commandLine);
        return;
    }
    // The started program runs on by itself. Closing both handles keeps clicks from piling up open
    // ones in this long-lived process.
    host::CloseHandle(started.hProcess);
    host::CloseHandle(started.hThread);
    log_("tray: started " + commandLine);
}

int TrayIcon::OnEvent(sd_bus_message* call, void* self, sd_bus_error*) {
    int id = 0;
    const char* event = nullptr;
    if (sd_bus_message_read(call, "is", &id, &event) < 0)
        return -EINVAL;
    // Other events are acknowledged without effect. The id needs no check here because Activate
    // makes one.
    if (std::strcmp(event, "clicked") == 0)
        static_cast<const TrayIcon*>(self)->Activate(id);
    return sd_bus_reply_method_return(call, "");
}

int TrayIcon::OnEventGroup(sd_bus_message* call, void* self, sd_bus_error*) {
    const auto* tray = static_cast<const TrayIcon*>(self);
    std::vector<int> unknown;
    int r = sd_bus_message_enter_container(call, 'a', "(isvu)");
    while (r > 0) {
        // Gives 0 after the last entry, which ends the loop.
        r = sd_bus_message_enter_container(call, 'r', "isvu");
        if (r <= 0)
            break;
        int id = 0;
        const char* event = nullptr;
        // The event's data and timestamp are skipped, not ignored: a structure has to be read to
        // its end before it can be left.
        if (sd_bus_message_read(call, "is", &id, &event) < 0 || sd_bus_message_skip(call, "vu") < 0)
            return -EINVAL;
        sd_bus_message_exit_container(call);
        // An unknown id is collected for the reply and does not stop the other events of the
        // group.
        if (!tray->IsItem(id))
            unknown.push_back(id);
        else if (std::strcmp(event, "clicked") == 0)
            tray->Activate(id);
    }
    sd_bus_message* reply = nullptr;
    r = sd_bus_message_new_method_return(call, &reply);
    // The length is in bytes. With no unknown ids this writes an empty array.
    if (r >= 0)
        r = sd_bus_message_append_array(reply, 'i', unknown.data(), unknown.size() * sizeof(int));
    if (r >= 0)
        r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int TrayIcon::OnAboutToShow(sd_bus_message* call, void*, sd_bus_error*) {
    // False tells the desktop that the menu needs no update before it opens; Show has already
    // signalled layout changes.
    return sd_bus_reply_method_return(call, "b", 0);
}

int TrayIcon::OnAboutToShowGroup(sd_bus_message* call, void*, sd_bus_error*) {
    // Two empty arrays, given as element counts: no menus to update and no unknown ids.
    return sd_bus_reply_method_return(call, "aiai", 0, 0);
}
