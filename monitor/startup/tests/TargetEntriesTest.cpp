// Tests of target entries: the first printers' entries, deleted printers, pruned and missing lists.
#include "monitor/startup/TargetEntries.h"

#include "StartupFixture.h"

namespace {

// Exercises the registry entries kept per monitored printer: creating, finding, filling from a
// model file, pruning and deleting them. The codes matter as much as the keys: GetTargetKey
// answers 2 for a new entry and 1 for an existing one, while FindTarget answers 0 for found, 1 for
// no such entry and 4 for a missing list. Each test starts with the model file that SetUp writes
// and adds the printers or raw keys it needs.
class TargetEntriesTest : public StartupFixture {
protected:
    void SetUp() override {
        WriteFile("C:\\Orb\\model.ini", "[Model-1]\r\nSoundNotifyEnable=1\r\nMaxCaset=3\r\n"
                                        "ITEMNUM=2\r\nITEM010=1\r\nITEM020=2\r\nITEM030=1\r\n");
    }
    // Pads the index to sixteen digits, so index 1 gives P0000000000000001 under the local list.
    static std::string Entry(int index) {
        char name[64];
        std::snprintf(name, sizeof name, "%s\\P%016d", kLocalTargetList, index);
        return name;
    }
    // The default 0xDEAD tells a missing value from a stored 0.
    static host::DWORD Dword(const std::string& key, const char* name, host::DWORD def = 0xDEAD) {
        CRegistryKey k(host::HKEY_CURRENT_USER, key.c_str());
        return k.ReadDword(name, def);
    }
};

TEST_F(TargetEntriesTest, FirstPrintersGetEntriesZeroAndOneWithTheModelsSettings) {
    AddPrinter("First", "LPT1:");
    AddPrinter("Second", "LPT2:");
    char key[host::MAX_PATH] = {};
    ASSERT_EQ(GetTargetKey("First", "LPT1:", "Model-1", key, sizeof key), 2);
    EXPECT_EQ(key, Entry(0));
    EXPECT_EQ(GetString(host::HKEY_CURRENT_USER, key, "Name"), "First");
    EXPECT_EQ(Dword(key, "Setting"), 0u);
    EXPECT_EQ(Dword(key, "Timer"), 10u);
    ASSERT_EQ(ImportInitialSettings("C:\\Orb\\model.ini", "Model-1", key), 0);
    EXPECT_EQ(Dword(key, "SoundNotifyEnable"), 1u);
    // The model section does not name this value either, yet the entry holds a real 0, unlike
    // SlipMax below.
    EXPECT_EQ(Dword(key, "TrayIconEnable"), 0u);
    EXPECT_EQ(Dword(key, "MaxCaset"), 3u);
    EXPECT_EQ(Dword(key, "SlipMax"), 0xDEADu); // not in the section: not copied
    // The digits after ITEM become the value name under Notify, so ITEM010=1 is read back as "010"
    // with 1.
    EXPECT_EQ(Dword(std::string(key) + "\\Notify", "010"), 1u);
    EXPECT_EQ(Dword(std::string(key) + "\\Notify", "020"), 2u);
    EXPECT_EQ(Dword(std::string(key) + "\\Notify", "030"), 0xDEADu); // beyond ITEMNUM

    ASSERT_EQ(GetTargetKey("first", "LPT1:", "Model-1", key, sizeof key), 1); // found without regard to case
    EXPECT_EQ(key, Entry(0));
    ASSERT_EQ(GetTargetKey("Second", "LPT2:", "Model-1", key, sizeof key), 2);
    EXPECT_EQ(key, Entry(1));
}

TEST_F(TargetEntriesTest, EntryOfADeletedPrinterGoesWhenTheNextIsCreated) {
    AddPrinter("Gone", "LPT1:");
    AddPrinter("Stays", "LPT2:");
    char key[host::MAX_PATH] = {};
    ASSERT_EQ(GetTargetKey("Gone", "LPT1:", "Model-1", key, sizeof key), 2);
    ASSERT_EQ(GetTargetKey("Stays", "LPT2:", "Model-1", key, sizeof key), 2);
    // Gone held index 0 and Stays index 1, so dropping the stale entry makes 0 the lowest free
    // index; without that, New would get 2.
    RemovePrinter("Gone");
    AddPrinter("New", "LPT3:");
    ASSERT_EQ(GetTargetKey("New", "LPT3:", "Model-1", key, sizeof key), 2);
    EXPECT_EQ(key, Entry(0)); // the freed index is taken again
    EXPECT_EQ(FindTarget("Gone", 0, key, sizeof key), 1);
    EXPECT_EQ(FindTarget("Stays", 0, key, sizeof key), 0);
}

TEST_F(TargetEntriesTest, NetworkEntriesWithoutANameArePruned) {
    // This entry has a value but no Name, which is what marks it for pruning.
    SetString(host::HKEY_CURRENT_USER, std::string(kNetworkTargetList) + "\\P0000000000000000", "Other", "x");
    SetString(host::HKEY_CURRENT_USER, std::string(kNetworkTargetList) + "\\P0000000000000001", "Name",
              "Named");
    // Only the Notify subkey is written, so the entry above it exists without a Name and with a
    // child that has to be deleted too.
    SetString(host::HKEY_CURRENT_USER, std::string(kLocalTargetList) + "\\P0000000000000000\\Notify", "x",
              "y");
    EXPECT_EQ(PruneTargets(), 0);
    char key[host::MAX_PATH] = {};
    EXPECT_EQ(FindTarget("Named", 1, key, sizeof key), 0);
    CRegistryKey list(host::HKEY_CURRENT_USER, kNetworkTargetList);
    host::DWORD subkeys = 0;
    // Two network entries were written, so a count of one shows that just the nameless one went.
    host::RegQueryInfoKeyA(list.Handle(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(subkeys, 1u);
    // The nameless local entry went with its subkey tree.
    CRegistryKey local(host::HKEY_CURRENT_USER,
                       (std::string(kLocalTargetList) + "\\P0000000000000000").c_str());
    EXPECT_FALSE(local.IsOpen());
}

// No printer is added here, so neither list has been created.
TEST_F(TargetEntriesTest, MissingListsAreReported) {
    char key[host::MAX_PATH] = {};
    EXPECT_EQ(FindTarget("Any", 0, key, sizeof key), 4);
    EXPECT_EQ(PruneTargets(), -1);
    EXPECT_EQ(DeleteKeyTree("software\\NoSuchKey"), -1);
    // SetUp did write the model section, so the 1 comes from the target key that does not exist.
    EXPECT_EQ(ImportInitialSettings("C:\\Orb\\model.ini", "Model-1", "software\\NoSuchKey"), 1);
}

} // namespace
