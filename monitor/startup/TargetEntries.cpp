// The per-user target entries of the monitored printers: found, created, and pruned when stale.
#include "monitor/startup/TargetEntries.h"

#include "host/base/Profile.h"
#include "host/registry/Registry.h"
#include "host/spooler/Spooler.h"
#include "monitor/prefs/MigrateNotifySettings.h"
#include "monitor/startup/CRegistryKey.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Written to "Setting" before an entry is deleted, so an entry whose deletion fails keeps this
// mark.
constexpr host::DWORD kSettingRemoving = 0xFF;

bool CopyPath(const std::string& path, char* out, host::DWORD size) {
    if (out == nullptr || path.size() + 1 > size)
        return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

// Subkey number index of an open key, "" when the enumeration ends.
std::string SubkeyName(host::HKEY key, host::DWORD index) {
    char name[host::MAX_PATH + 1] = {};
    host::DWORD length = sizeof name;
    if (host::RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        host::ERROR_SUCCESS)
        return {};
    return name;
}

// Unreadable is kept apart from Gone so that a failed query does not cost a printer its settings:
// PruneTargets removes an entry only on Gone or for an empty name.
enum class PrinterCheck { Gone, Present, Unreadable };

// Whether a target's printer still exists: it is gone when it cannot be opened or lacks a driver or a
// print processor; it stays when it opens but its information cannot be read.
PrinterCheck CheckPrinter(const std::string& name) {
    host::HANDLE printer = nullptr;
    if (!host::OpenPrinterA(name.c_str(), &printer, nullptr))
        return PrinterCheck::Gone;
    PrinterCheck result = PrinterCheck::Unreadable;
    host::DWORD needed = 0;
    // This first call only asks for the size. If needed stays 0, the second call is skipped and
    // the result remains Unreadable.
    host::GetPrinterA(printer, 2, nullptr, 0, &needed);
    std::vector<host::BYTE> buffer(needed);
    if (needed > 0 && host::GetPrinterA(printer, 2, buffer.data(), needed, &needed)) {
        const auto& info = *reinterpret_cast<const host::PRINTER_INFO_2A*>(buffer.data());
        const bool complete = info.pDriverName != nullptr && *info.pDriverName != '\0' &&
                              info.pPrintProcessor != nullptr && *info.pPrintProcessor != '\0';
        result = complete ? PrinterCheck::Present : PrinterCheck::Gone;
    }
    host::ClosePrinter(printer);
    return result;
}

} // namespace

int GetTargetKey(const char* printer, const char* port, const char* model, char* keyPath, host::DWORD size) {
    (void)model;
    const bool printerEmpty = printer == nullptr || *printer == '\0';
    const bool network = printerEmpty && port != nullptr && *port != '\0';
    if (FindTarget(printerEmpty ? "" : printer, network, keyPath, size) == 0)
        return 1;
    // Reached for every nonzero search result, so also when the list key could not be opened;
    // CreateTarget can make that key.
    return CreateTarget(printerEmpty ? port : printer, keyPath, size) == 0 ? 2 : 0;
}

int FindTarget(const char* name, host::BOOL networkList, char* keyPath, host::DWORD size) {
    const char* listPath = networkList ? kNetworkTargetList : kLocalTargetList;
    CRegistryKey list;
    if (list.Open(host::HKEY_CURRENT_USER, listPath) != host::ERROR_SUCCESS)
        return 4;
    for (host::DWORD index = 0;; ++index) {
        const std::string subkey = SubkeyName(list.Handle(), index);
        if (subkey.empty())
            break;
        CRegistryKey entry;
        if (entry.Open(list.Handle(), subkey.c_str()) != host::ERROR_SUCCESS)
            continue;
        char entryName[host::MAX_PATH + 1] = {};
        entry.ReadString("Name", entryName, sizeof entryName);
        // Names are compared without regard to case, a null name counts as "", and the first match
        // ends the search.
        if (strcasecmp(entryName, name != nullptr ? name : "") == 0)
            return CopyPath(std::string(listPath) + "\\" + subkey, keyPath, size) ? 0 : 1;
    }
    return 1;
}

int CreateTarget(const char* name, char* keyPath, host::DWORD size) {
    PruneTargets();
    CRegistryKey list;
    if (list.Open(host::HKEY_CURRENT_USER, kLocalTargetList, 1) != host::ERROR_SUCCESS)
        return 4;
    // Indexes are tried in turn; the creation that reports a new key is ours, even when other
    // processes create entries at the same moment.
    for (int index = 0; index < 1000000; ++index) {
        char subkey[32];
        // Index 7 gives "P0000000000000007". The search starts at 0 each time, so numbers freed by
        // pruning are used again.
        std::snprintf(subkey, sizeof subkey, "P%016d", index);
        CRegistryKey entry;
        host::BOOL created = 0;
        if (entry.Open(list.Handle(), subkey, 1, 0, &created) != host::ERROR_SUCCESS)
            return 3;
        if (!created)
            continue;
        // The name is written before the settings because PruneTargets treats an entry without one
        // as dead. If this write fails, the nameless key is left for a later pruning to remove.
        if (entry.WriteString("Name", name) != host::ERROR_SUCCESS)
            return 2;
        CopyPath(std::string(kLocalTargetList) + "\\" + subkey, keyPath, size);
        entry.WriteDword("Setting", 0);
        entry.WriteDword("Timer", 10);
        // The default of 1 differs from the 0 just written, so a value that was not stored shows
        // up as result 1.
        return entry.ReadDword("Setting", 1) == 0 ? 0 : 1;
    }
    return 3;
}

namespace {

// Walks every subkey of a list once; `goes` decides (and may mark) an entry, which is then removed.
// A removed entry shifts the rest down by one, so the index stays.
template <class Decide>
void PruneList(const char* listPath, Decide goes) {
    CRegistryKey list;
    if (list.Open(host::HKEY_CURRENT_USER, listPath, 0, host::KEY_ALL_ACCESS) != host::ERROR_SUCCESS)
        return;
    for (host::DWORD index = 0;;) {
        const std::string subkey = SubkeyName(list.Handle(), index);
        if (subkey.empty())
            break;
        // An entry that cannot be opened is kept. The inner block ends the entry's key object
        // before the key itself is deleted.
        bool remove = false;
        {
            CRegistryKey entry;
            if (entry.Open(list.Handle(), subkey.c_str(), 0, host::KEY_ALL_ACCESS) == host::ERROR_SUCCESS)
                remove = goes(entry);
        }
        if (remove && DeleteKeyTree((std::string(listPath) + "\\" + subkey).c_str()) == 0)
            continue;
        // Also reached when a deletion fails; staying at the same index would then meet the same
        // entry forever.
        ++index;
    }
}

bool ListOpens(const char* listPath) {
    CRegistryKey list;
    return list.Open(host::HKEY_CURRENT_USER, listPath) == host::ERROR_SUCCESS;
}

} // namespace

// Each list that exists is pruned, so a user without a network list still loses dead local entries.
int PruneTargets() {
    // Tested before pruning and used only for the result: with one list missing the other is still
    // pruned, yet -1 is returned.
    const bool bothOpen = ListOpens(kLocalTargetList) && ListOpens(kNetworkTargetList);
    PruneList(kLocalTargetList, [](CRegistryKey& entry) {
        const std::string name = entry.ReadString("Name");
        const bool goes = name.empty() || CheckPrinter(name) == PrinterCheck::Gone;
        if (goes)
            entry.WriteDword("Setting", kSettingRemoving);
        return goes;
    });
    // Network entries are looked up by port name, so no printer is opened for them and only
    // nameless ones go.
    PruneList(kNetworkTargetList, [](CRegistryKey& entry) { return entry.ReadString("Name").empty(); });
    return bothOpen ? 0 : -1;
}

// Subkeys go first, by recursion, because RegDeleteKeyA does not remove a key that still has some.
// A failure stops the work at once, and subkeys deleted by then stay deleted.
int DeleteKeyTree(const char* keyPath) {
    if (keyPath == nullptr || *keyPath == '\0')
        return -1;
    {
        CRegistryKey key;
        if (key.Open(host::HKEY_CURRENT_USER, keyPath, 0, host::KEY_ALL_ACCESS) != host::ERROR_SUCCESS)
            return -1;
        for (;;) {
            // Index 0 each time, since every deletion moves the next subkey to the front.
            const std::string subkey = SubkeyName(key.Handle(), 0);
            if (subkey.empty())
                break;
            if (DeleteKeyTree((std::string(keyPath) + "\\" + subkey).c_str()) != 0)
                return -1;
        }
    }
    return host::RegDeleteKeyA(host::HKEY_CURRENT_USER, keyPath) == host::ERROR_SUCCESS ? 0 : -1;
}

int ImportInitialSettings(const char* profileFile, const char* model, const char* keyPath) {
    CRegistryKey entry;
    if (entry.Open(host::HKEY_CURRENT_USER, keyPath, 0, host::KEY_ALL_ACCESS) != host::ERROR_SUCCESS)
        return 1;
    // These three are always written, as 0 when the profile does not name them.
    for (const char* key : {"SoundNotifyEnable", "TrayIconEnable", "TrayIconSelected"})
        entry.WriteDword(key, host::GetPrivateProfileIntA(model, key, 0, profileFile));
    // The others only when the model's section names them: a sentinel default tells them apart.
    for (const char* key :
         {"InkNearEndB", "InkNearEndC", "SizeUnitH", "SlipMax", "MaxCaset", "MaxIC", "PaperNearEnd"}) {
        char value[64] = {};
        host::GetPrivateProfileStringA(model, key, "\x01", value, sizeof value, profileFile);
        // A key that is present but empty reads as "", which differs from the sentinel, so it is
        // written as 0. An absent key leaves the entry without that value.
        if (std::strcmp(value, "\x01") != 0)
            entry.WriteDword(key, host::GetPrivateProfileIntA(model, key, 0, profileFile));
    }
    // A result of 4 does not undo the numbers written above; they stay in the entry.
    return MigrateNotifySettings(keyPath, model, profileFile) != 0 ? 0 : 4;
}
