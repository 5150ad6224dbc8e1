// The fourteen exports of TWAPI.DLL over the library's channels and device routes.
#include "outside/twapi/TwApi.h"

#include "outside/twapi/Channel.h"
#include "outside/twapi/DeviceQueries.h"
#include "outside/twapi/DeviceRoute.h"
#include "outside/twapi/TwSettings.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

using twapi::Channel;

// The record is a name field of kEnvNameSize bytes followed by a 32-bit value at offset 32;
// TWGetEnvInfo and TWSetEnvInfo share this layout.
constexpr int kEnvRecordSize = 36;
constexpr int kEnvNameSize = 32;
constexpr int kAgentRecordSize = 24;
constexpr int kVersionRecordSize = 8;
constexpr int kStateTextCategory = TW_ENV_STATE_TEXT;
// The version this library reports: 3.10, build 1.
constexpr host::DWORD kVersionWord = (3u << 16) | 10u;
// Second word of the category 100 record, after kVersionWord.
constexpr host::DWORD kBuildWord = 1;

// The library's state: one per process. Calls may come from any thread; channels are looked up and
// removed under the lock, and exchanges with a device run outside it so that one slow device does not
// hold up another channel.
struct Library {
    // Guards the members below. It is not recursive, so Find, Initialized and CloseAll must not be
    // called while it is held.
    std::mutex mutex;
    bool initialized = false;
    // Starts at 1 so that a handle cannot be mistaken for 0 or for a negative error code.
    int nextHandle = 1;
    // Shared ownership lets a call that got its channel from Find finish with it, even if another
    // thread closes the handle meanwhile; the channel goes when its last holder lets go.
    std::map<int, std::shared_ptr<Channel>> channels;

    std::shared_ptr<Channel> Find(int handle) {
        std::lock_guard lock(mutex);
        auto it = channels.find(handle);
        return it == channels.end() ? nullptr : it->second;
    }
    bool Initialized() {
        std::lock_guard lock(mutex);
        return initialized;
    }
    // Closes every channel; the readers end before the library may be unloaded.
    void CloseAll() {
        // Declared outside the locked block so that the channels are destroyed after the mutex is
        // released. Otherwise other threads would wait in Find while the channels end.
        std::map<int, std::shared_ptr<Channel>> closing;
        {
            std::lock_guard lock(mutex);
            closing.swap(channels);
        }
    }
    ~Library() { CloseAll(); }
};

// Built at the first call; a second thread arriving during construction waits until it is done.
Library& TheLibrary() {
    static Library library;
    return library;
}

// Copies `data` under the size protocol; answers the data's size or TW_ERR_BUFFER.
int Deliver(const std::string& data, host::BYTE* buffer, int* size) {
    // The size pointer is read unchecked, so callers test it with HasSize first. A buffer that is
    // too small receives nothing, not a part of the data. Empty data with a null buffer still
    // answers TW_ERR_BUFFER, with size 0.
    const int needed = static_cast<int>(data.size());
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        return TW_ERR_BUFFER;
    }
    std::memcpy(buffer, data.data(), data.size());
    *size = needed;
    return needed;
}

// The device behind a name, asked with the exchange time limit.
int FindByName(int byName, const char* name, twapi::DeviceAddress* device) {
    return twapi::FindDevice(byName, name, device);
}

// Zero passes, since a size query with a null buffer may well bring it. The exports test this
// before they ask the device, so a bad pointer costs no exchange.
bool HasSize(const int* size) {
    return size != nullptr && *size >= 0;
}

// A name may fill all 32 bytes without a NUL; the bounded length keeps the read inside the name
// field.
std::string RecordName(const host::BYTE* record) {
    const char* text = reinterpret_cast<const char*>(record);
    return std::string(text, strnlen(text, kEnvNameSize));
}

} // namespace

extern "C" {

int WINAPI TWInitialize() {
    const long forced = twapi::ReadSetting("", "InitializeResult", 0);
    std::lock_guard lock(TheLibrary().mutex);
    // A forced answer returns before the flag is touched, so the calls that check Initialized go
    // on refusing if the library was not ready before.
    if (forced != 0)
        return static_cast<int>(forced);
    TheLibrary().initialized = true;
    return 0;
}

// CloseAll locks the mutex itself and must return before it is locked here. Afterwards the old
// handles are answered with TW_ERR_HANDLE, and opening a channel with TW_ERR_NOT_INITIALIZED. A
// second release finds nothing to close and also answers 0.
int WINAPI TWRelease() {
    TheLibrary().CloseAll();
    std::lock_guard lock(TheLibrary().mutex);
    TheLibrary().initialized = false;
    return 0;
}

int WINAPI TWGetDeviceID(int byName, const char* name, host::BYTE* buffer, int* size) {
    if (!TheLibrary().Initialized())
        return TW_ERR_NOT_INITIALIZED;
    if (!HasSize(size))
        return TW_ERR_FAILED;
    twapi::DeviceAddress device;
    if (int found = FindByName(byName, name, &device); found != 0)
        return found;
    std::string text;
    // Asked anew at each call, the size query included. The time limit is read from the settings
    // each time too, unlike that of an open channel.
    if (int asked = twapi::QueryDeviceId(device, twapi::ExchangeTimeoutMs(), &text); asked != 0)
        return asked;
    // The NUL counts in the size: an ID of 40 characters needs a buffer of 41 bytes.
    text.push_back('\0'); // handed out as a string with its NUL
    return Deliver(text, buffer, size);
}

int WINAPI TWGetAvailableChannel(int byName, const char* name, host::BYTE* buffer, int* size) {
    if (!TheLibrary().Initialized())
        return TW_ERR_NOT_INITIALIZED;
    if (!HasSize(size))
        return TW_ERR_FAILED;
    twapi::DeviceAddress device;
    if (int found = FindByName(byName, name, &device); found != 0)
        return found;
    int count = 0;
    std::string list;
    if (int asked = twapi::QueryChannels(device, twapi::ExchangeTimeoutMs(), &list, &count); asked != 0)
        return asked;
    // *size gets the length of the list in bytes while the return value is the number of channels;
    // with two 32-bit values per channel, three channels give 24 and 3.
    const int delivered = Deliver(list, buffer, size);
    return delivered < 0 ? delivered : count;
}

int WINAPI TWOpenChannel(int byName, const char* name, host::DWORD channelId) {
    Library& library = TheLibrary();
    if (!library.Initialized())
        return TW_ERR_NOT_INITIALIZED;
    twapi::DeviceAddress device;
    if (int found = FindByName(byName, name, &device); found != 0)
        return found;
    int handle;
    {
        // The number is taken in a short lock of its own, because the channel needs it before
        // Attach. A failed open uses its number up.
        std::lock_guard lock(library.mutex);
        handle = library.nextHandle++;
        if (library.nextHandle <= 0)
            library.nextHandle = 1;
    }
    auto channel = std::make_shared<Channel>(handle, device, channelId);
    // Kept for the life of the channel: TWGetStatus and TWSend use this value, so a changed
    // setting takes effect for channels opened later.
    channel->timeoutMs = twapi::ExchangeTimeoutMs();
    // Runs without the lock, as it may wait for the device. The channel is not in the map yet, so
    // no other call can find it half open, and on failure it is simply dropped.
    if (int attached = channel->Attach(channel->timeoutMs); attached != 0)
        return attached;
    std::lock_guard lock(library.mutex);
    library.channels[handle] = std::move(channel);
    return handle;
}

int WINAPI TWCloseChannel(int handle) {
    // Outlives the locked block below, so that the channel, if no other call holds it, is
    // destroyed after the mutex is released.
    std::shared_ptr<Channel> closing;
    {
        std::lock_guard lock(TheLibrary().mutex);
        auto it = TheLibrary().channels.find(handle);
        if (it == TheLibrary().channels.end())
            return TW_ERR_HANDLE;
        closing = std::move(it->second);
        TheLibrary().channels.erase(it);
    }
    return 0;
}

// Only the handle is checked, not the initialised flag: handles come from TWOpenChannel, and
// TWRelease empties the map.
int WINAPI TWSetOption(int handle, int option, void* value) {
    auto channel = TheLibrary().Find(handle);
    if (channel == nullptr)
        return TW_ERR_HANDLE;
    if (option != TW_OPTION_NOTIFY_WINDOW || value == nullptr)
        return TW_ERR_FAILED;
    channel->SetNotifyWindow(*static_cast<host::HWND*>(value));
    return 0;
}

int WINAPI TWGetOption(int handle, int option, void* value) {
    auto channel = TheLibrary().Find(handle);
    if (channel == nullptr)
        return TW_ERR_HANDLE;
    if (option != TW_OPTION_NOTIFY_WINDOW || value == nullptr)
        return TW_ERR_FAILED;
    *static_cast<host::HWND*>(value) = channel->NotifyWindow();
    return 0;
}

int WINAPI TWReceiveCancel(int handle) {
    auto channel = TheLibrary().Find(handle);
    if (channel == nullptr)
        return TW_ERR_HANDLE;
    channel->DiscardReceived();
    return 0;
}

int WINAPI TWGetStatus(int handle, host::BYTE* buffer, int* size) {
    auto channel = TheLibrary().Find(handle);
    if (channel == nullptr)
        return TW_ERR_HANDLE;
    if (!HasSize(size))
        return TW_ERR_FAILED;
    // The size query fetches the block and keeps it, so that the data call right after it hands out
    // the same block without a second exchange.
    if (!channel->holdsStatus || buffer == nullptr) {
        std::string block;
        // Cleared before the exchange so that a failed or empty answer leaves no old block to be
        // handed out by the next call.
        channel->holdsStatus = false;
        if (int asked = twapi::QueryStatus(channel->device(), channel->id(), channel->timeoutMs, &block);
            asked != 0)
            return asked;
        // Answered here and not through Deliver, which would turn an empty block with a null
        // buffer into TW_ERR_BUFFER.
        if (block.empty()) {
            *size = 0;
            return 0;
        }
        channel->heldStatus = std::move(block);
        channel->holdsStatus = true;
    }
    // A buffer that is too small leaves the block held, so the repeated call with the right size
    // gets the same one. Once delivered it is dropped and the next call asks the device again. A
    // null buffer asks again even while a block is held.
    const int delivered = Deliver(channel->heldStatus, buffer, size);
    if (delivered >= 0)
        channel->holdsStatus = false;
    return delivered;
}

// The flags are accepted and ignored.
int WINAPI TWReceive(int handle, host::BYTE* buffer, int* size, int /*flags*/) {
    auto channel = TheLibrary().Find(handle);
    if (channel == nullptr)
        return TW_ERR_HANDLE;
    if (!HasSize(size))
        return TW_ERR_FAILED;
    return channel->Receive(buffer, size);
}

int WINAPI TWSend(int handle, const host::BYTE* bytes, int length) {
    auto channel = TheLibrary().Find(handle);
    if (channel == nullptr)
        return TW_ERR_HANDLE;
    return channel->Send(bytes, length, channel->timeoutMs);
}

// Categories 1, 100 and 102 turn the delivered size into 0 on success; category 101 answers 36.
// There is no check for TWInitialize, so the settings and the version can be read before it.
int WINAPI TWGetEnvInfo(int category, const char* name, host::BYTE* record, int* size) {
    if (!HasSize(size))
        return TW_ERR_FAILED;
    switch (category) {
    case 1: {
        if (name == nullptr || std::strcmp(name, "Agent") != 0)
            return TW_ERR_NO_INFO;
        std::string agent(kAgentRecordSize, '\0');
        std::string module = twapi::ReadTextSetting("Agent", "Module");
        if (module.empty())
            module = "ORBAGENT";
        // At most 15 bytes are copied into the 16-byte field, so the zero that filled the record
        // remains as the closing NUL of a long name.
        std::memcpy(agent.data(), module.data(), std::min<std::size_t>(module.size(), 15));
        const auto workingType = static_cast<std::int32_t>(twapi::ReadSetting("Agent", "WorkingType", 0));
        const auto agentData = static_cast<std::int32_t>(twapi::ReadSetting("Agent", "AgentData", 0));
        // The two values follow the name at offsets 16 and 20, which fills the 24 bytes.
        std::memcpy(agent.data() + 16, &workingType, 4);
        std::memcpy(agent.data() + 20, &agentData, 4);
        const int delivered = Deliver(agent, record, size);
        return delivered < 0 ? delivered : 0;
    }
    case 100: {
        std::string version(kVersionRecordSize, '\0');
        std::memcpy(version.data(), &kVersionWord, 4);
        std::memcpy(version.data() + 4, &kBuildWord, 4);
        const int delivered = Deliver(version, record, size);
        return delivered < 0 ? delivered : 0;
    }
    case 101: {
        // The record is input as well as output, so Deliver cannot serve here: the name has to be
        // read from it first, and a null or short record is refused before that.
        if (record == nullptr || *size < kEnvRecordSize) {
            *size = kEnvRecordSize;
            return TW_ERR_BUFFER;
        }
        // The setting is named by the record, or by `name` when the record's name is empty.
        std::string setting = RecordName(record);
        if (setting.empty() && name != nullptr)
            setting = std::string(name, strnlen(name, kEnvNameSize));
        // Just these two names reach the settings. Both are far shorter than 32 bytes, so the copy
        // back into the name field fits and keeps a NUL after it.
        if (setting != "NotUseMailSlot" && setting != "OverRouter")
            return TW_ERR_NO_INFO;
        const auto value = static_cast<std::int32_t>(twapi::ReadSetting("Env", setting.c_str(), 0));
        // Clears what the caller left behind the name; this must come after RecordName has taken
        // its copy.
        std::memset(record, 0, kEnvRecordSize);
        std::memcpy(record, setting.data(), setting.size());
        std::memcpy(record + kEnvNameSize, &value, 4);
        *size = kEnvRecordSize;
        return kEnvRecordSize;
    }
    case kStateTextCategory: {
        twapi::DeviceAddress device;
        // The name is tried as a port first and then as a printer. If both fail, the answer is the
        // error of the port lookup.
        if (int found = FindByName(0, name, &device); found != 0 && FindByName(1, name, &device) != 0)
            return found;
        std::string text = twapi::LastStateText(device);
        text.push_back('\0');
        const int delivered = Deliver(text, record, size);
        return delivered < 0 ? delivered : 0;
    }
    default:
        return TW_ERR_NO_INFO;
    }
}

int WINAPI TWSetEnvInfo(int category, const char* name, host::BYTE* record, int* size) {
    if (category != 101)
        return TW_ERR_NO_INFO;
    // Unlike the read, a short record answers TW_ERR_FAILED here and *size is left as it was.
    if (record == nullptr || !HasSize(size) || *size < kEnvRecordSize)
        return TW_ERR_FAILED;
    std::string setting = RecordName(record);
    if (setting.empty() && name != nullptr)
        setting = std::string(name, strnlen(name, kEnvNameSize));
    if (setting != "NotUseMailSlot" && setting != "OverRouter")
        return TW_ERR_NO_INFO;
    std::int32_t value = 0;
    // Copied bytewise because the caller's byte buffer need not be aligned for a 32-bit read.
    std::memcpy(&value, record + kEnvNameSize, 4);
    // Stored under the same "Env" key that category 101 of TWGetEnvInfo reads, so a later read
    // gives the value back.
    return twapi::WriteSetting("Env", setting.c_str(), value) ? kEnvRecordSize : TW_ERR_FAILED;
}

} // extern "C"
