// The resident helper as a tray icon, against a StatusNotifierWatcher of the test's own on a private
// session bus: registration (also once the watcher comes late), the item's properties, its tooltip with
// the printer's state, its menu and what the menu starts, and when the helper does not stay.
#include "host/base/module/Module.h"
#include "host/gdi/Icons.h"
#include "host/gdi/ResourceImages.h"
#include "host/notify/IconPixels.h"
#include "host/registry/Registry.h"
#include "host/registry/UniqueKey.h"
#include "host/spooler/Spooler.h"
#include "testing/ChildProcess.h"
#include "testing/DesktopSession.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The same name is the spooler's printer name, the target entry's "Name" and the name of the Run
// value, so the tests can find, pause and unregister the printer by this one string. The expected
// tooltips and menu label repeat it too.
constexpr char kPrinter[] = "Orb Printer";
constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kTarget[] = "software\\NORVA\\ORB3\\ORBData\\NVLTarget\\P0000000000000000";

// Polls every 50 ms on the steady clock, so a change of the wall clock doesn't stretch or cut the
// limit. The tests use it wherever another process or thread has to act first.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (condition())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    // Asks once more after the deadline, so a condition that came true during the last sleep still
    // counts.
    return condition();
}

// The exit code of a child once it has ended by itself within the time, else -2.
int ExitCode(orbtest::ChildProcess& child) {
    // The state letter in /proc/<pid>/stat follows the command name, which stands in parentheses
    // and may itself hold spaces or parentheses; hence the search for the last ')'. In "4321
    // (N_ORBIC1.EXE) Z 1 ..." the letter two places after it is 'Z', a zombie: ended but not yet
    // reaped. An unreadable file gives an empty line and counts as not ended.
    const auto ended = [&] {
        std::ifstream stat("/proc/" + std::to_string(child.pid()) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
    };
    // Wait() is reached only once the child is a zombie, so a helper that stays resident makes the
    // test fail with -2 instead of hanging it.
    return WaitFor(ended) ? child.Wait() : -2;
}

// The ASSERT macros need a function returning void, and a failure leaves just this function: it is
// recorded, but the caller runs on. The create call also opens a key that already exists, which
// lets several calls put values under one key.
void SetString(host::HKEY root, const char* key, const char* name, const std::string& value) {
    host::UniqueKey opened;
    ASSERT_EQ(
        host::RegCreateKeyExA(root, key, 0, nullptr, 0, host::KEY_ALL_ACCESS, nullptr, opened.put(), nullptr),
        host::ERROR_SUCCESS);
    // A REG_SZ value's size counts the terminating zero: "Orb Printer" has 11 characters and is
    // stored as 12 bytes.
    host::RegSetValueExA(opened.get(), name, 0, host::REG_SZ,
                         reinterpret_cast<const host::BYTE*>(value.c_str()),
                         static_cast<host::DWORD>(value.size() + 1));
}

// Counterpart of SetString for numbers, fixed to the current user's hive because the target entry
// lives there.
void SetDword(const char* key, const char* name, host::DWORD value) {
    host::UniqueKey opened;
    ASSERT_EQ(host::RegCreateKeyExA(host::HKEY_CURRENT_USER, key, 0, nullptr, 0, host::KEY_ALL_ACCESS,
                                    nullptr, opened.put(), nullptr),
              host::ERROR_SUCCESS);
    host::RegSetValueExA(opened.get(), name, 0, host::REG_DWORD, reinterpret_cast<const host::BYTE*>(&value),
                         sizeof value);
}

// A StatusNotifierWatcher as the desktop's tray host runs it, on its own connection and thread.
class Watcher {
public:
    // On failure the constructor returns early with running_ still false and no thread started; a
    // test must check running() before it relies on the watcher.
    Watcher() {
        // sd-bus keeps a pointer to the table instead of copying it, so it has to outlive the
        // connection; static storage sees to that.
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", OnRegisterItem, 0),
            SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", OnRegisterHost, 0),
            SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", GetItems, 0, 0),
            SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", GetHostRegistered, 0, 0),
            SD_BUS_PROPERTY("ProtocolVersion", "i", GetVersion, 0, 0),
            SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
            SD_BUS_SIGNAL("StatusNotifierItemUnregistered", "s", 0),
            SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
            SD_BUS_VTABLE_END,
        };
        // The object is added before the name is requested. A client that reacts to the name's
        // appearance can therefore call RegisterStatusNotifierItem at once and find it there.
        if (sd_bus_open_user(&bus_) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                     vtable, this) < 0 ||
            sd_bus_request_name(bus_, "org.kde.StatusNotifierWatcher", 0) < 0)
            return;
        // Set before the thread starts, since its loop would otherwise see false and end straight
        // away.
        running_ = true;
        thread_ = std::thread([this] {
            while (running_) {
                // A positive result means that something was handled and more may be queued, so
                // the loop waits only when there is nothing left to do. The wait is capped at
                // 100,000 microseconds, so a cleared running_ is noticed within about a tenth of a
                // second.
                if (sd_bus_process(bus_, nullptr) == 0)
                    sd_bus_wait(bus_, 100'000);
            }
        });
    }
    // The thread has to be joined before the connection is closed, because an sd-bus connection
    // must not be used from two threads at once. After a failed constructor there is no thread to
    // join.
    ~Watcher() {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    bool running() const { return running_; }
    // Returns a copy made under the lock, since the bus thread may append while the test looks at
    // the result.
    std::vector<std::string> items() {
        std::lock_guard<std::mutex> lock(mutex_);
        return items_;
    }

private:
    // Runs on the watcher's thread. The string read from the call belongs to the message, so the
    // list keeps its own copy. The lock covers just the append and is released before anything is
    // sent. Repeated registrations are not merged: each adds an entry.
    static int OnRegisterItem(sd_bus_message* call, void* self, sd_bus_error*) {
        const char* service = nullptr;
        if (sd_bus_message_read(call, "s", &service) < 0)
            return -EINVAL;
        auto* watcher = static_cast<Watcher*>(self);
        {
            std::lock_guard<std::mutex> lock(watcher->mutex_);
            watcher->items_.push_back(service);
        }
        sd_bus_emit_signal(watcher->bus_, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                           "StatusNotifierItemRegistered", "s", service);
        return sd_bus_reply_method_return(call, "");
    }
    static int OnRegisterHost(sd_bus_message* call, void*, sd_bus_error*) {
        return sd_bus_reply_method_return(call, "");
    }
    // `r` carries the first error through the loop: once an append fails, the remaining items are
    // passed over and that error is returned. With no items the reply is still a valid, empty
    // array.
    static int GetItems(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                        sd_bus_error*) {
        auto* watcher = static_cast<Watcher*>(self);
        std::lock_guard<std::mutex> lock(watcher->mutex_);
        int r = sd_bus_message_open_container(reply, 'a', "s");
        for (const std::string& item : watcher->items_)
            if (r >= 0)
                r = sd_bus_message_append(reply, "s", item.c_str());
        return r >= 0 ? sd_bus_message_close_container(reply) : r;
    }
    static int GetHostRegistered(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                                 sd_bus_error*) {
        // sd-bus reads a "b" argument as an int, not as a C++ bool.
        return sd_bus_message_append(reply, "b", 1);
    }
    static int GetVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                          sd_bus_error*) {
        return sd_bus_message_append(reply, "i", 0);
    }

    sd_bus* bus_ = nullptr;
    std::thread thread_;
    // Written by the test's thread and read by the bus thread, hence atomic. It also serves as the
    // constructor's success flag.
    std::atomic<bool> running_{false};
    // Guards items_, the data that the bus thread and the test's thread share.
    std::mutex mutex_;
    std::vector<std::string> items_;
};

// One item of the menu's layout.
struct MenuItem {
    // Id 0 is the root of a menu in the dbusmenu protocol. An item sent without a label keeps the
    // empty string.
    int id = 0;
    std::string label;
    std::vector<MenuItem> children;
};

// Reads one (ia{sv}av) node: its id, its properties, then its children, each a variant holding
// another such node, for which it calls itself. A message is read strictly front to back, so the
// steps must keep the signature's order. For the menu tested here it descends from the root to the
// printer and then to that printer's two entries. Negative means failure, and 0 on entry means
// there was no node to read.
int ReadMenuItem(sd_bus_message* m, MenuItem& item) {
    int r = sd_bus_message_enter_container(m, 'r', "ia{sv}av");
    if (r <= 0)
        return r;
    sd_bus_message_read(m, "i", &item.id);
    sd_bus_message_enter_container(m, 'a', "{sv}");
    // Entering a container gives 0 at the end of the array, which ends this loop and the one over
    // the children.
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        sd_bus_message_read(m, "s", &key);
        const char* contents = nullptr;
        // For a variant the peeked contents are the signature of the value inside, so a label of
        // another type is skipped rather than misread.
        sd_bus_message_peek_type(m, nullptr, &contents);
        if (std::string(key) == "label" && std::string(contents) == "s") {
            const char* label = nullptr;
            sd_bus_message_read(m, "v", "s", &label);
            item.label = label;
        } else {
            // Unwanted values must still be consumed: sd-bus refuses to leave a container that has
            // unread contents.
            sd_bus_message_skip(m, "v");
        }
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    sd_bus_message_enter_container(m, 'a', "v");
    while (sd_bus_message_enter_container(m, 'v', "(ia{sv}av)") > 0) {
        MenuItem child;
        if (ReadMenuItem(m, child) < 0)
            return -EINVAL;
        item.children.push_back(child);
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    return sd_bus_message_exit_container(m);
}

// An installation with "Orb Printer" of model NV-5000, its resource library, a target entry with the
// tray icon on, and the helper (with a recorder named orbmon beside it) registered in the Run key.
class TrayHelper : public ::testing::Test {
protected:
    // The environment is set here because the helper is started later by each test and inherits
    // it. A failed ASSERT ends the setup and the test body is not run, though TearDown still is.
    void SetUp() override {
        ASSERT_TRUE(session_.busRunning());
        env_.Set("ORB_DISPLAY", "none");
        env_.Set("ORB_OPENED_FILE", launched_.c_str());
        // This folder stands for C:\ORB, the path under which the registry values below name the
        // same files.
        const fs::path folder = fs::path(root_.path()) / "drive_c" / "ORB";
        fs::create_directories(folder);
        fs::copy_file(HELPER_PROGRAM, folder / "N_ORBIC1.EXE");
        fs::copy_file(RECORDING_PROGRAM, folder / "orbmon");
        fs::copy_file(ORB_RESOURCE_EN, folder / "ORBEN.DLL");
        helper_ = (folder / "N_ORBIC1.EXE").string();
        // The temporary stream is closed at the end of the statement, so the INI file is complete
        // before a helper can read it.
        std::ofstream(folder / "NV5000.INI")
            << "[Language]\r\nEnglish=9,1\r\n[English]\r\nResDll=ORBEN.DLL\r\n";
        // These values form a chain: the printer's driver name "NORVA NV-5000" leads to the
        // ModelID "NV-5000", that to the path of NV5000.INI, and the INI's language section to
        // ORBEN.DLL. A name changed in one place must be changed in the others.
        SetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Profile", "NV-5000",
                  "C:\\ORB\\NV5000.INI");
        SetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Driver\\NORVA NV-5000", "ModelID",
                  "NV-5000");
        host::PRINTER_INFO_2A info{};
        info.pPrinterName = const_cast<char*>(kPrinter);
        info.pPortName = const_cast<char*>("ORB1:");
        info.pDriverName = const_cast<char*>("NORVA NV-5000");
        // Level 2 must match the PRINTER_INFO_2A passed in. Closing the handle releases only the
        // handle; the printer stays in the spooler and is opened again by name later.
        host::HANDLE printer = host::AddPrinterA(nullptr, 2, reinterpret_cast<host::LPBYTE>(&info));
        ASSERT_NE(printer, nullptr);
        host::ClosePrinter(printer);
        SetString(host::HKEY_CURRENT_USER, kTarget, "Name", kPrinter);
        SetDword(kTarget, "TrayIconEnable", 1);
        // Counts from zero: the first test expects icon 701 for the value 1, and not 700.
        SetDword(kTarget, "TrayIconSelected", 1);
        SetString(host::HKEY_CURRENT_USER, kRun, kPrinter,
                  "C:\\ORB\\N_ORBIC1.EXE /A \"C:\\WINDOWS\\N_L1.tmp\"");
        // A connection separate from the watcher's, which belongs to the watcher's thread.
        ASSERT_GE(sd_bus_open_user(&client_), 0);
    }
    void TearDown() override { sd_bus_flush_close_unref(client_); }

    // Reads the file afresh on each call, so it can be polled while the helper writes. A file that
    // does not exist yet gives an empty string.
    std::string Log() const {
        std::ifstream in(root_.path() + "/helper.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static int Count(const std::string& text, const std::string& part) {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    // The item's service, once the watcher has one.
    std::string Registered(Watcher& watcher) {
        // The result of the wait is ignored on purpose of the return value: after a timeout the
        // list is still empty, the function returns an empty string, and the caller's comparison
        // fails with it.
        WaitFor([&] { return !watcher.items().empty(); });
        const auto items = watcher.items();
        return items.empty() ? std::string() : items.back();
    }
    std::string Tooltip(const std::string& service) {
        sd_bus_message* reply = nullptr;
        std::string text;
        // The structure holds an icon name, pixmaps, a title and a description. The icon name is
        // read into `title` just to get past it and is then overwritten; the description is what
        // is returned. It is copied before the unref because the pointers lead into the reply.
        if (sd_bus_get_property(client_, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                "ToolTip", nullptr, &reply, "(sa(iiay)ss)") >= 0 &&
            sd_bus_message_enter_container(reply, 'r', "sa(iiay)ss") > 0) {
            const char* title = nullptr;
            const char* description = nullptr;
            sd_bus_message_read(reply, "s", &title);
            sd_bus_message_skip(reply, "a(iiay)");
            sd_bus_message_read(reply, "ss", &title, &description);
            text = description;
        }
        sd_bus_message_unref(reply);
        return text;
    }
    // `type` must be one that sd-bus reads as a C string, such as "s" or the object path "o" used
    // for the Menu property. A failed call and an empty property both give an empty string.
    std::string StringProperty(const std::string& service, const char* name, const char* type = "s") {
        sd_bus_message* reply = nullptr;
        std::string value;
        if (sd_bus_get_property(client_, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                name, nullptr, &reply, type) >= 0) {
            const char* text = nullptr;
            if (sd_bus_message_read(reply, type, &text) >= 0)
                value = text;
        }
        sd_bus_message_unref(reply);
        return value;
    }
    // The tray icon `id` of the resource library as ARGB bytes.
    static std::vector<std::uint8_t> ExpectedIcon(int id) {
        // Loaded as a data file, since only the resources are wanted. The 32 by 32 size matches
        // the pixmap the first test expects.
        host::HMODULE module = host::LoadLibraryExA(ORB_RESOURCE_EN, nullptr, host::LOAD_LIBRARY_AS_DATAFILE);
        auto icon = static_cast<host::HICON>(host::LoadImageA(
            module, host::MAKEINTRESOURCEA(static_cast<host::WORD>(id)), host::IMAGE_ICON_TYPE, 32, 32, 0));
        host::IconPixels pixels;
        std::vector<std::uint8_t> argb;
        if (icon != nullptr && host::GetIconPixels(icon, pixels))
            for (std::size_t i = 0; i < pixels.rgba.size(); i += 4)
                argb.insert(argb.end(),
                            {pixels.rgba[i + 3], pixels.rgba[i], pixels.rgba[i + 1], pixels.rgba[i + 2]});
        host::DestroyIcon(icon);
        host::FreeLibrary(module);
        return argb;
    }
    // Returns the arguments of the last recorded start, one per line of the file, or an empty list
    // if none appears in time.
    std::vector<std::string> Launched() {
        std::vector<std::string> arguments;
        if (!WaitFor([&] { return fs::exists(launched_); }))
            return arguments;
        std::ifstream in(launched_);
        for (std::string line; std::getline(in, line);)
            arguments.push_back(line);
        // Without this the next call would find the old file at once and return the previous
        // start's arguments.
        fs::remove(launched_);
        return arguments;
    }

    // The order of these members matters: session_ and launched_ are initialised from
    // root_.path(), so root_ must come first. Destruction runs in reverse, which ends the session
    // before its folder goes.
    orbtest::TempRoot root_;
    orbtest::ScopedEnvironment env_;
    orbtest::DesktopSession session_{root_.path()};
    std::string launched_ = root_.path() + "/launched.txt";
    std::string helper_;
    sd_bus* client_ = nullptr;
};

// The helper is started before there is a watcher, so the first half covers the late registration.
// Later steps build on earlier ones, as they use the same running helper and its service name.
TEST_F(TrayHelper, RegistersWhenTheWatcherComesAndShowsThePrintersIconStateAndMenu) {
    orbtest::ChildProcess helper(helper_, {});
    ASSERT_TRUE(helper.started());
    ASSERT_TRUE(WaitFor([&] { return Log().find("tray: no StatusNotifierWatcher") != std::string::npos; }))
        << Log();
    std::this_thread::sleep_for(1500ms); // a few rounds of the helper's loop
    EXPECT_FALSE(helper.Ended()) << "it runs on without an icon";
    EXPECT_EQ(Count(Log(), "no StatusNotifierWatcher"), 1) << "said once:\n" << Log();

    // Its name appearing on the bus is what gives the helper something to register with.
    Watcher watcher;
    ASSERT_TRUE(watcher.running());
    const std::string service = Registered(watcher);
    ASSERT_EQ(service, "org.kde.StatusNotifierItem-" + std::to_string(helper.pid()) + "-1");
    EXPECT_EQ(StringProperty(service, "Category"), "Hardware");
    EXPECT_EQ(StringProperty(service, "Status"), "Active");
    EXPECT_EQ(StringProperty(service, "Menu", "o"), "/MenuBar");
    EXPECT_EQ(StringProperty(service, "IconName"), "") << "the model's own icon is shown";
    // Polled rather than compared once, because the printer's state may reach the tooltip after
    // the registration.
    EXPECT_TRUE(WaitFor([&] { return Tooltip(service) == "Orb Printer: Ready"; })) << Tooltip(service);

    // The icon the preferences chose: the second of the three.
    sd_bus_message* reply = nullptr;
    ASSERT_GE(sd_bus_get_property(client_, service.c_str(), "/StatusNotifierItem",
                                  "org.kde.StatusNotifierItem", "IconPixmap", nullptr, &reply, "a(iiay)"),
              0);
    ASSERT_GT(sd_bus_message_enter_container(reply, 'a', "(iiay)"), 0);
    ASSERT_GT(sd_bus_message_enter_container(reply, 'r', "iiay"), 0);
    int width = 0;
    int height = 0;
    const void* bytes = nullptr;
    std::size_t size = 0;
    sd_bus_message_read(reply, "ii", &width, &height);
    // The array is not copied: `bytes` points into the reply, so the vector below must be filled
    // before the unref. A 32 by 32 icon takes 32 * 32 * 4 = 4096 bytes.
    ASSERT_GE(sd_bus_message_read_array(reply, 'y', &bytes, &size), 0);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);
    const std::vector<std::uint8_t> pixmap(static_cast<const std::uint8_t*>(bytes),
                                           static_cast<const std::uint8_t*>(bytes) + size);
    sd_bus_message_unref(reply);
    EXPECT_EQ(pixmap, ExpectedIcon(701));
    EXPECT_NE(pixmap, ExpectedIcon(700));

    // The tooltip follows the spooler.
    host::HANDLE printer = nullptr;
    ASSERT_TRUE(host::OpenPrinterA(kPrinter, &printer, nullptr));
    // The change is made from the test's process, so the helper has to notice it through the
    // spooler; the tooltip is polled until it does.
    host::SetPrinterA(printer, 0, nullptr, host::PRINTER_CONTROL_PAUSE);
    host::ClosePrinter(printer);
    EXPECT_TRUE(WaitFor([&] { return Tooltip(service) == "Orb Printer: Paused"; })) << Tooltip(service);

    // The menu: the printer, with its status window and its preferences.
    reply = nullptr;
    // Parent 0 is the root, depth -1 asks for the whole tree, and the last 0 is the length of an
    // empty list of property names, which asks for all properties.
    ASSERT_GE(sd_bus_call_method(client_, service.c_str(), "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                 nullptr, &reply, "iias", 0, -1, 0),
              0);
    std::uint32_t revision = 0;
    // The revision precedes the root node in the reply and must be read first, or ReadMenuItem
    // would start at the wrong place.
    sd_bus_message_read(reply, "u", &revision);
    MenuItem root;
    ASSERT_GE(ReadMenuItem(reply, root), 0);
    sd_bus_message_unref(reply);
    ASSERT_EQ(root.children.size(), 1u);
    const MenuItem& entry = root.children[0];
    EXPECT_EQ(entry.label, kPrinter);
    ASSERT_EQ(entry.children.size(), 2u);
    // In dbusmenu labels the underscore marks the access key that follows it.
    EXPECT_EQ(entry.children[0].label, "_Status window");
    EXPECT_EQ(entry.children[1].label, "_Preferences");
    // The properties of a group: no ids ask for every item; an id the menu lacks gives nothing.
    const auto groupSize = [&](std::vector<int> ids) {
        sd_bus_message* call = nullptr;
        sd_bus_message* answer = nullptr;
        // Stays -1 if the call fails, which keeps a failure apart from a valid reply with no
        // entries.
        int count = -1;
        if (sd_bus_message_new_method_call(client_, &call, service.c_str(), "/MenuBar",
                                           "com.canonical.dbusmenu", "GetGroupProperties") >= 0 &&
            sd_bus_message_append_array(call, 'i', ids.data(), ids.size() * sizeof(int)) >= 0 &&
            sd_bus_message_append(call, "as", 0) >= 0 &&
            sd_bus_call(client_, call, 0, nullptr, &answer) >= 0 &&
            sd_bus_message_enter_container(answer, 'a', "(ia{sv})") > 0) {
            for (count = 0; sd_bus_message_skip(answer, "(ia{sv})") > 0;)
                ++count;
        }
        sd_bus_message_unref(call);
        sd_bus_message_unref(answer);
        return count;
    };
    // Four are the root, the printer and its two entries. In the next call only the printer's id
    // is known, so 99 adds nothing.
    EXPECT_EQ(groupSize({}), 4);
    EXPECT_EQ(groupSize({entry.id, 99}), 1);
    // Each click is paired with the arguments the recorder should have received; the two differ by
    // the trailing "/E".
    const std::pair<int, std::vector<std::string>> clicks[] = {
        {entry.children[0].id, {"/P11", kPrinter}},
        {entry.children[1].id, {"/P11", kPrinter, "/E"}},
    };
    for (const auto& [id, arguments] : clicks) {
        // The arguments are the item's id, the event's name, a variant with unused data (an empty
        // string) and a timestamp of 0. Launched() then waits for the start and clears its record
        // before the next click.
        ASSERT_GE(sd_bus_call_method(client_, service.c_str(), "/MenuBar", "com.canonical.dbusmenu", "Event",
                                     nullptr, nullptr, "isvu", id, "clicked", "s", "", 0u),
                  0);
        EXPECT_EQ(Launched(), arguments) << "item " << id;
    }

    // The Run value goes (the tray icon was switched off): the helper ends by itself.
    host::UniqueKey run;
    ASSERT_EQ(host::RegOpenKeyExA(host::HKEY_CURRENT_USER, kRun, 0, host::KEY_ALL_ACCESS, run.put()),
              host::ERROR_SUCCESS);
    ASSERT_EQ(host::RegDeleteValueA(run.get(), kPrinter), host::ERROR_SUCCESS);
    EXPECT_EQ(ExitCode(helper), 0) << Log();
    EXPECT_NE(Log().find("resident: no printer left"), std::string::npos);
}

TEST_F(TrayHelper, StartsThatDoNotStay) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* busAddress; // null: the test's bus
        const char* logLine;
    };
    // A null log line means that no particular message is expected; the exit code and the absence
    // of "resident: serving" are checked in each case.
    const Case cases[] = {
        {"tray icon off", {"/P11", kPrinter, "/R"}, nullptr, nullptr},
        {"no session bus", {}, "unix:path=/nonexistent/bus", "resident: no session bus"},
    };
    for (const Case& c : cases) {
        // Lives for one round of the loop and is set before the child starts, so the helper
        // inherits the changed bus address while the following rounds get the test's own again.
        orbtest::ScopedEnvironment env;
        if (c.busAddress != nullptr)
            env.Set("DBUS_SESSION_BUS_ADDRESS", c.busAddress);
        orbtest::ChildProcess helper(helper_, c.arguments);
        ASSERT_EQ(ExitCode(helper), 0) << c.name;
        if (c.logLine != nullptr) {
            EXPECT_NE(Log().find(c.logLine), std::string::npos) << c.name << "\n" << Log();
        }
        // This has to be checked before the helpers below are started, since their messages are
        // read from the same log file.
        EXPECT_EQ(Log().find("resident: serving"), std::string::npos) << c.name;
    }
    // A second helper while one is resident hands over to it.
    orbtest::ChildProcess first(helper_, {});
    // The second helper may start only after the first is serving; otherwise either of them could
    // become the resident one.
    ASSERT_TRUE(WaitFor([&] { return Log().find("resident: serving") != std::string::npos; }));
    orbtest::ChildProcess second(helper_, {});
    EXPECT_EQ(ExitCode(second), 0);
    EXPECT_NE(Log().find("resident: another helper is resident"), std::string::npos) << Log();
    EXPECT_FALSE(first.Ended());
}

} // namespace
