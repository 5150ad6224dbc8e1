// The about box: the versions of the driver package, its modules, this program and the library.
#include "monitor/toolkit/CAboutBox.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/bidi/CTwApiClient.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/CRegistryKey.h"
#include "monitor/startup/ResidentHelper.h"
#include "monitor/startup/ResourceLibrary.h"

#include "host/base/GlobalMemory.h"
#include "host/base/Profile.h"
#include "host/base/module/Module.h"
#include "host/base/module/Version.h"
#include "host/dialog/Dialog.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kProfileKey = "software\\NORVA\\ORB3\\Profile";
constexpr const char* kTwApiInfoKey = "software\\NORVA\\TWAPIInfo";
// Serves both as the default handed to the profile read and as the value compared afterwards,
// which is how a missing entry is recognised.
constexpr const char* kNotAvailable = "N/A";
constexpr int kComponentRecordSize = 8;
constexpr host::DWORD kTextSize = host::MAX_PATH;

// The communication library's components, each version followed by its tag.
struct Component {
    // The name is what the library is asked for; the tag is what the user sees behind the version.
    const char* name;
    const char* tag;
};
// The order here is the order on the line. Versions 4.05 and 4.10 for the first two entries, with
// the others unanswered, read "4.05T/4.10L".
constexpr Component kComponents[] = {{"TWAPI4", "T"}, {"TWPLPT4", "L"}, {"RELAY4", "A"}, {"TWPSHRE4", "S"}};

// A zero-filled movable block of the global heap, freed on every way out.
class GlobalBlock {
public:
    // The allocation may fail. The handle is then null, which Lock and the destructor both allow
    // for.
    explicit GlobalBlock(host::SIZE_T size) : handle_(host::GlobalAlloc(host::GHND, size)) {}
    ~GlobalBlock() {
        if (handle_ == nullptr)
            return;
        // Unlocking comes before freeing, and only after a successful lock, so that the lock count
        // stays balanced.
        if (locked_)
            host::GlobalUnlock(handle_);
        host::GlobalFree(handle_);
    }
    // A copy would free the same handle a second time.
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;

    // Returns null both when the allocation failed and when the lock did, so a caller needs one
    // check. The pointer is good until the block is destroyed; call this once, since the
    // destructor unlocks once.
    void* Lock() {
        locked_ = handle_ != nullptr ? host::GlobalLock(handle_) : nullptr;
        return locked_;
    }

private:
    host::HGLOBAL handle_;
    void* locked_ = nullptr;
};

void SetLine(host::HWND line, const std::string& version) {
    host::SetWindowTextA(line, ("Ver. " + version).c_str());
}

// A driver module's product version, the module found through the driver's value `valueName`.
bool GetDriverModuleVersion(const char* valueName, const std::string& driver, const std::string& model,
                            std::string& version) {
    char path[kTextSize] = {};
    // The file is opened for its version only once it has been located; if it is not, `version`
    // keeps its former content, so callers must go by the result.
    return LocateProgram(path, sizeof path, valueName, nullptr, driver.c_str(), model.c_str()) == 1 &&
           CAboutBox::GetProductVersion(path, version) == 1;
}

} // namespace

CAboutBox::CAboutBox() : CDialogBase(kTemplateId, nullptr) {}

CAboutBox::~CAboutBox() = default;

// GetVersionString writes through these handles, so they must be set before WM_INITDIALOG is
// handled.
void CAboutBox::OnAttach(host::HWND window) {
    m_hDriverPackageLine = host::GetDlgItem(window, kDriverPackageLine);
    m_hDriverSettingsLine = host::GetDlgItem(window, kDriverSettingsLine);
    m_hMonitorLine = host::GetDlgItem(window, kMonitorLine);
    m_hCommunicationLine = host::GetDlgItem(window, kCommunicationLine);
    m_hDriverRenderingLine = host::GetDlgItem(window, kDriverRenderingLine);
}

// Returns 1 for a message dealt with here and 0 to leave it to the dialog's default handling.
int CAboutBox::DialogProc(host::HWND window, host::UINT msg, host::WPARAM wParam, host::LPARAM) {
    switch (msg) {
    case host::WM_INITDIALOG:
        return GetVersionString();
    case host::WM_CLOSE:
        // The dialog result tells how the box was left: 2 by closing, 1 by OK. The same number
        // goes to PostQuitMessage, so leaving the box also ends the thread's message loop.
        host::EndDialog(window, 2);
        host::PostQuitMessage(2);
        return 1;
    case host::WM_COMMAND:
        if (host::LOWORD(wParam) != host::IDOK)
            return 0;
        host::EndDialog(window, 1);
        host::PostQuitMessage(1);
        return 1;
    default:
        return 0;
    }
}

// Each line has its own source and is filled independently. A version that cannot be found leaves
// its line's text untouched and does not stop the others; the result is 1 regardless.
int CAboutBox::GetVersionString() {
    CTraceScope trace("CAboutBox::GetVersionString", 0);
    const CPrinterProfile* profile = GetPrinterProfile();
    const char* driverKey = profile != nullptr ? profile->m_szDriverKey : "";

    std::string model = CRegistryKey(host::HKEY_LOCAL_MACHINE, driverKey).ReadString("ModelID");
    std::string profilePath;
    std::string driver;
    // The look-ups form a chain: the driver key gives the model, the model gives the profile path,
    // and both give the driver name. Without a model the last two stay empty.
    if (!model.empty()) {
        profilePath = CRegistryKey(host::HKEY_LOCAL_MACHINE, kProfileKey).ReadString(model.c_str());
        driver = GetDriverNameForModel("", model.c_str(), profilePath.c_str());
    }

    // An entry that is present but empty says no more than a missing one.
    if (!profilePath.empty()) {
        char package[kTextSize] = {};
        // The model is the section name in the driver's profile, so one profile file can describe
        // several models.
        host::GetPrivateProfileStringA(model.c_str(), "NVWVER", kNotAvailable, package, sizeof package,
                                       profilePath.c_str());
        if (std::strcmp(package, kNotAvailable) != 0 && package[0] != '\0')
            SetLine(m_hDriverPackageLine, package);
    }

    // Shared by the three module look-ups. No line can show a predecessor's version, because each
    // is set only after its own look-up succeeds.
    std::string version;
    if (GetDriverModuleVersion("N_SENV", driver, model, version))
        SetLine(m_hDriverSettingsLine, version);

    char ownFile[kTextSize] = {};
    // A null module handle stands for the running program's own executable.
    if (host::GetModuleFileNameA(nullptr, ownFile, sizeof ownFile) != 0 &&
        GetProductVersion(ownFile, version))
        SetLine(m_hMonitorLine, version);

    const std::string communication = GetCommunicationVersion(driverKey);
    if (!communication.empty())
        SetLine(m_hCommunicationLine, communication);

    if (GetDriverModuleVersion("N_SRCV", driver, model, version))
        SetLine(m_hDriverRenderingLine, version);

    // Shown last, so that the box appears with its lines already filled.
    host::ShowWindow(m_hWnd, host::SW_SHOW);
    return 1;
}

// With a relay installed ("RelayType" not 0) the library names its components' versions; otherwise
// the library's setup recorded its version under "TWAPIInfo".
std::string CAboutBox::GetCommunicationVersion(const char* driverKey) const {
    CRegistryKey driverSettings(host::HKEY_LOCAL_MACHINE, driverKey);
    // A missing "RelayType" reads as 0 and, like a driver key that does not open, leads to the
    // recorded version below.
    if (driverSettings.IsOpen() && driverSettings.ReadDword("RelayType", 0) != 0) {
        CTwApiClient client;
        // An empty result makes the caller leave the line alone; the recorded version is not used
        // as a substitute here.
        if (!client.IsReady())
            return {};
        std::string text;
        for (const Component& component : kComponents) {
            host::BYTE record[kComponentRecordSize] = {};
            // The size is passed by address and the call may change it, so it is set afresh for
            // each component.
            int size = kComponentRecordSize;
            if (client.GetEnvInfo(100, component.name, record, &size) < 0)
                continue;
            // The separator is added only in front of a later entry, so skipped components leave
            // no stray "/".
            if (!text.empty())
                text += "/";
            // The reported size is capped at the buffer's, because the callee dumps that many
            // bytes of the record.
            text += GetComponentVersionText(record, std::min(size, kComponentRecordSize));
            text += component.tag;
        }
        return text;
    }
    CRegistryKey info(host::HKEY_LOCAL_MACHINE, kTwApiInfoKey);
    std::string version = info.ReadString("TWAPIVersion");
    // "TWAPIVersion" takes precedence; "Version" is read only when it is missing or empty.
    if (version.empty())
        version = info.ReadString("Version");
    return version;
}

// Returns 1 with the text in `version`, or 0 with it empty, since it is cleared before anything
// can fail.
int CAboutBox::GetProductVersion(const char* path, std::string& version) {
    version.clear();
    host::DWORD handle = 0;
    const host::DWORD size = host::GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return 0;
    GlobalBlock block(size);
    void* data = block.Lock();
    if (data == nullptr || !host::GetFileVersionInfoA(path, handle, size, data))
        return 0;

    void* translation = nullptr;
    host::UINT length = 0;
    // One language and code page pair takes two WORDs, 4 bytes. Anything shorter would make the
    // reads of pair[0] and pair[1] run past the value.
    if (!host::VerQueryValueA(data, "\\VarFileInfo\\Translation", &translation, &length) ||
        length < 2 * sizeof(host::WORD))
        return 0;
    const auto* pair = static_cast<const host::WORD*>(translation);
    char name[64] = {};
    // Only the first pair is used. For 0x0409 and 0x04B0 the name is
    // "\StringFileInfo\040904B0\ProductVersion", 39 characters, which fits the buffer.
    std::snprintf(name, sizeof name, "%s%04X%04X\\ProductVersion", "\\StringFileInfo\\", pair[0], pair[1]);
    void* text = nullptr;
    if (!host::VerQueryValueA(data, name, &text, &length) || text == nullptr)
        return 0;
    // VerQueryValueA returns a pointer into the block, so the text must be copied before the block
    // is freed on return.
    version = static_cast<const char*>(text);
    return 1;
}

std::string CAboutBox::GetComponentVersionText(const host::BYTE* record, int length) {
    CTraceScope trace("CAboutBox::GetVersionString", 0);
    if (record == nullptr || length <= 0)
        return {};
    // Dumped before the length check, so that a record too short to decode still shows up in the
    // trace.
    TraceDump(trace, record, static_cast<host::DWORD>(length));
    if (length < kComponentRecordSize)
        return {};
    host::DWORD word = 0;
    // Copied rather than cast, because a byte pointer need not be aligned for a DWORD. Only the
    // first 4 of the 8 bytes are used.
    std::memcpy(&word, record, sizeof word);
    const unsigned minor = word & 0xFFFF;
    const unsigned major = word >> 16;
    char text[32] = {};
    // A minor number below 100 is padded to two digits: 0x00040005 becomes "4.05", while
    // 0x00040078 (minor 120) becomes "4.120".
    if (minor < 100)
        std::snprintf(text, sizeof text, "%u.%02u", major, minor);
    else
        std::snprintf(text, sizeof text, "%u.%u", major, minor);
    return text;
}
