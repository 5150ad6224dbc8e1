// Whose work the printer does: owner texts against this computer's name and addresses, and the
// address look-up through the socket library.
#include "monitor/status/CStatusInfo.h"
#include "monitor/status/ResolveHostAddresses.h"

#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using host::DWORD;

// A name with an empty label: the resolver refuses it before asking any server, so the failing look-up
// stays on this machine. It fits a computer name (15 characters).
constexpr const char* kUnresolvableName = "NOSUCH..INVALID";

// The answers in `expected` are 0 for no owner, 1 for this computer and 2 for another one.
struct OwnerCase {
    const char* name;
    const char* computer; // the host always has a name; one of blanks trims to none
    std::string owner;    // as it stands in the record, padded to `length` with NULs
    DWORD length;
    int activity;
    int expected;
};

class ClassifyOwner : public ::testing::TestWithParam<OwnerCase> {
protected:
    orbtest::TempRoot root;
};

TEST_P(ClassifyOwner, AnswersWhoseWorkItIs) {
    const OwnerCase& c = GetParam();
    orbtest::ScopedEnvironment computer;
    // Set before ClassifyJobHost runs, since that is where the computer's name is compared with
    // the owner text.
    computer.Set("ORB_COMPUTERNAME", c.computer);
    std::string text = c.owner;
    // Pads or cuts the text to exactly the length passed on, so the call never reads past the
    // string. A length of 0 leaves it empty.
    text.resize(c.length, '\0');
    StatusRecord record = {};
    record.activity = c.activity;
    EXPECT_EQ(CStatusInfo().ClassifyJobHost(text.data(), c.length, &record), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyOwner,
    ::testing::Values(OwnerCase{"EmptyLength", "ORBHOST", "ORBHOST", 0, 1, 0},
                      OwnerCase{"LeadingNul", "ORBHOST", std::string("\0ORBHOST", 8), 64, 1, 0},
                      OwnerCase{"SameName", "ORBHOST", "ORBHOST", 64, 2, 1},
                      OwnerCase{"BackslashPrefix", "ORBHOST", "\\\\ORBHOST", 64, 2, 1},
                      OwnerCase{"TrailingBlanks", "ORBHOST", "ORBHOST     ", 64, 2, 1},
                      OwnerCase{"TrailingBlanksAndNuls", "ORBHOST", std::string("ORBHOST  \0 \0", 12), 12, 2,
                                1},
                      OwnerCase{"OtherLetterCase", "ORBHOST", "OrbHost", 64, 2, 2},
                      OwnerCase{"LongerName", "ORBHOST", "ORBHOST2", 64, 2, 2},
                      OwnerCase{"OtherComputer", "ORBHOST", "OTHER", 64, 1, 2},
                      OwnerCase{"BlanksWhileIdle", "ORBHOST", std::string(64, ' '), 64, 1, 1},
                      OwnerCase{"BlanksWhileBusy", "ORBHOST", std::string(64, ' '), 64, 2, 2},
                      OwnerCase{"BlanksWithNoActivity", "ORBHOST", std::string(64, ' '), 64, 0, 2},
                      OwnerCase{"OnlyBackslashes", "ORBHOST", "\\\\", 64, 1, 1},
                      OwnerCase{"BlanksWithoutComputerName", "   ", std::string(64, ' '), 64, 2, 1},
                      OwnerCase{"OwnerWithoutComputerName", "   ", "ORBHOST", 64, 1, 2},
                      OwnerCase{"ComputerNameWithBlanks", "ORBHOST  ", "ORBHOST", 64, 2, 1},
                      OwnerCase{"OwnAddress", "localhost", "127.0.0.1", 64, 2, 1},
                      OwnerCase{"OwnAddressWithPrefix", "localhost", "\\\\127.0.0.1", 64, 2, 1},
                      OwnerCase{"OtherAddress", "localhost", "10.11.12.13", 64, 2, 2},
                      OwnerCase{"AddressPrefixOfOwn", "localhost", "127.0.0.10", 64, 2, 2},
                      OwnerCase{"FailingLookup", kUnresolvableName, "10.11.12.13", 64, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// With both socket libraries absent the own addresses cannot be found out, and an owner given as
// an address is then taken as this computer's. A name needs no library, so OTHER is still
// recognised as foreign.
TEST(ClassifyOwnerAddress, WithoutSocketLibraryCountsAsThisComputer) {
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment computer;
    computer.Set("ORB_COMPUTERNAME", "localhost");
    orbtest::ScopedEnvironment absent;
    absent.Set("ORB_ABSENT_MODULES", "WS2_32.DLL,WSOCK32.DLL");
    StatusRecord record = {};
    EXPECT_EQ(CStatusInfo().ClassifyJobHost("10.11.12.13", 11, &record), 1);
    EXPECT_EQ(CStatusInfo().ClassifyJobHost("OTHER", 5, &record), 2)
        << "names are compared without a look-up";
}

struct DottedCase {
    const char* text;
    DWORD length;
    bool expected;
};

class DottedAddress : public ::testing::TestWithParam<DottedCase> {};

// The check looks at the shape of the text, not at the value of its groups.
TEST_P(DottedAddress, AcceptsFourDecimalGroups) {
    EXPECT_EQ(CStatusInfo::IsDottedAddress(GetParam().text, GetParam().length), GetParam().expected)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DottedAddress,
    ::testing::Values(DottedCase{"192.168.1.20", 12, true}, DottedCase{"1.2.3.4", 64, true},
                      DottedCase{"\\\\10.0.0.1", 10, true}, DottedCase{"999.999.999.999", 15, true},
                      DottedCase{"1.2.3", 5, false}, DottedCase{"1.2.3.4.5", 9, false},
                      DottedCase{"1.2.3.", 6, false}, DottedCase{".1.2.3", 6, false},
                      DottedCase{"1..2.3", 6, false}, DottedCase{"1000.2.3.4", 10, false},
                      DottedCase{"1.2.3.4 ", 8, false}, DottedCase{"a.b.c.d", 7, false},
                      DottedCase{"1.2.3.45", 7, true}, // the length ends the scan
                      DottedCase{"", 0, false}, DottedCase{"\\", 1, false}));

class HostAddresses : public ::testing::Test {
protected:
    orbtest::TempRoot root;
};

// The call is made twice: without a buffer it returns -8 and stores the size needed, and with a
// buffer of that size it returns 1. The size is a multiple of kHostAddressTextSize because each
// address has a slot of that width.
TEST_F(HostAddresses, SizeQueryThenAddresses) {
    DWORD size = 0;
    ASSERT_EQ(ResolveHostAddresses("localhost", nullptr, &size), -8);
    ASSERT_GE(size, kHostAddressTextSize);
    ASSERT_EQ(size % kHostAddressTextSize, 0u);
    // Filled with a visible character, so that an address matches below only if the call itself
    // ended it with a NUL.
    std::string buffer(size, 'X');
    DWORD given = size;
    ASSERT_EQ(ResolveHostAddresses("localhost", buffer.data(), &given), 1);
    EXPECT_EQ(given, size);
    bool loopback = false;
    // Goes through all slots, as a host may have several addresses and the loopback one need not
    // come first.
    for (DWORD at = 0; at < size; at += kHostAddressTextSize)
        loopback |= std::strcmp(buffer.data() + at, "127.0.0.1") == 0;
    EXPECT_TRUE(loopback);
}

// The codes tell the stages apart: -1 for a missing argument, -2 for no library, -3 for a library
// without the function, -6 for a look-up that failed.
TEST_F(HostAddresses, ReportsEachFailure) {
    DWORD size = 64;
    char buffer[64];
    EXPECT_EQ(ResolveHostAddresses(nullptr, buffer, &size), -1);
    EXPECT_EQ(ResolveHostAddresses("localhost", buffer, nullptr), -1);
    EXPECT_EQ(ResolveHostAddresses(kUnresolvableName, buffer, &size), -6);
    {
        orbtest::ScopedEnvironment absent;
        absent.Set("ORB_ABSENT_MODULES", "WS2_32.DLL,WSOCK32.DLL");
        EXPECT_EQ(ResolveHostAddresses("localhost", buffer, &size), -2);
    }
    {
        orbtest::ScopedEnvironment absent;
        // Only the function is absent here, not the library. That ends in -3 with no second try
        // through WSOCK32, whereas a missing WS2_32 does lead to the older library in the next
        // block.
        absent.Set("ORB_ABSENT_MODULES", "WS2_32.DLL!gethostbyname");
        EXPECT_EQ(ResolveHostAddresses("localhost", buffer, &size), -3);
    }
    {
        // Without WS2_32 the older library serves.
        orbtest::ScopedEnvironment absent;
        absent.Set("ORB_ABSENT_MODULES", "WS2_32.DLL");
        // The size is both input and output, so it is set back to the real buffer size before a
        // call that is expected to succeed.
        size = sizeof(buffer);
        EXPECT_EQ(ResolveHostAddresses("localhost", buffer, &size), 1);
    }
}

} // namespace
