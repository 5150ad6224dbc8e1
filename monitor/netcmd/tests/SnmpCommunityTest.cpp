// Tests of the command community: the default, a configured string, empty and foreign values.
#include "monitor/netcmd/SnmpCommunity.h"

#include "host/registry/Registry.h"
#include "host/registry/UniqueKey.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace host;

// Community values are written to the registry and read back through SnmpCommunityName, which is
// expected to answer the stored string or else "kestra". Each test creates its TempRoot before it
// stores or reads anything. Repeated stores in one test overwrite the same value, so every check
// sees only the latest.
void StoreValue(DWORD type, const void* data, DWORD size) {
    UniqueKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSnmpCommunityKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_WRITE, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key.get(), kSnmpCommunityValue, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
}

TEST(SnmpCommunityTest, DefaultWithoutTheSetting) {
    orbtest::TempRoot root;
    EXPECT_EQ(SnmpCommunityName(), "kestra");
}

TEST(SnmpCommunityTest, ConfiguredStringWins) {
    orbtest::TempRoot root;
    const char community[] = "site-printers";
    // sizeof counts the closing NUL, so 14 bytes are stored for 13 characters.
    StoreValue(REG_SZ, community, sizeof community);
    EXPECT_EQ(SnmpCommunityName(), "site-printers");
    // Stored without its NUL, as some writers do.
    StoreValue(REG_SZ, "lab", 3);
    EXPECT_EQ(SnmpCommunityName(), "lab");
}

TEST(SnmpCommunityTest, EmptyOrForeignValuesFallBackToTheDefault) {
    orbtest::TempRoot root;
    // The single byte is the NUL, so the value exists but holds an empty string.
    StoreValue(REG_SZ, "", 1);
    EXPECT_EQ(SnmpCommunityName(), "kestra");
    const DWORD number = 7;
    // The type decides here: read as text, the number's bytes 07 00 00 00 would pass for a string
    // of one character.
    StoreValue(REG_DWORD, &number, sizeof number);
    EXPECT_EQ(SnmpCommunityName(), "kestra");
}

} // namespace
