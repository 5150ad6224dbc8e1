// The communication library's own settings through TWAPI.DLL, the dialog that edits them (run
// headless from the product's template), and the terminal-server test under each kind of system.
#include "monitor/startup/CCommOptions.h"
#include "monitor/startup/CCommOptionsDlg.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/CRegistryKey.h"
#include "monitor/startup/IsTerminalServer.h"

#include "host/base/module/Module.h"
#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kEnvKey = "Software\\NORVA\\TWAPI\\Env";

class CommOptionsTest : public ::testing::Test {
protected:
    // Without the two version variables the default system applies, and a test that needs another
    // one sets it itself. The dialog finds its template through the profile, so the module has to
    // be loaded before the profile is registered.
    void SetUp() override {
        environment.Set("ORB_DISPLAY", "none");
        environment.Set("ORB_LIBRARY_PATH", TWAPI_DIRECTORY);
        environment.Clear("ORB_WINVER");
        environment.Clear("ORB_WINPLATFORM");
        module = host::LoadLibraryExA(ORB_RESOURCE_EN, nullptr, host::LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        std::strcpy(profile.m_szDriverName, "ORB Driver");
        profile.m_hResource = module;
        SetPrinterProfile(&profile);
    }
    void TearDown() override {
        // The registered pointer refers to a member of this fixture and the profile carries the
        // module handle, so it is withdrawn before the module is freed.
        SetPrinterProfile(nullptr);
        host::FreeLibrary(module);
    }
    void SetStored(const char* name, host::DWORD value) {
        CRegistryKey(host::HKEY_LOCAL_MACHINE, kEnvKey, 1).WriteDword(name, value);
    }
    // The stored value, or -9 when none was written.
    int Stored(const char* name) {
        // -9 lies outside the values 0 and 1 that the tests store, which keeps a missing value
        // distinct from a stored 0.
        CRegistryKey key(host::HKEY_LOCAL_MACHINE, kEnvKey);
        return key.IsDword(name) ? static_cast<int>(key.ReadDword(name)) : -9;
    }
    // The failure switch sits in the parent key, not in kEnvKey, so deleting kEnvKey does not undo
    // it. It lasts for the rest of the test that sets it.
    void MakeLibraryFail() {
        CRegistryKey(host::HKEY_LOCAL_MACHINE, "Software\\NORVA\\TWAPI", 1)
            .WriteDword("InitializeResult", static_cast<host::DWORD>(-21));
    }

    // Declared first and therefore destroyed last: the environment and the profile go away while
    // the root still exists.
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    CPrinterProfile profile;
    host::HMODULE module = nullptr;
};

TEST_F(CommOptionsTest, SettingsTravelThroughTheLibrarysRecords) {
    EXPECT_EQ(SetCommOptions(1, 1), 1);
    EXPECT_EQ(Stored("NotUseMailSlot"), 1);
    EXPECT_EQ(Stored("OverRouter"), 1);
    // 7 is neither a stored value nor a start value, so a call that left an output untouched would
    // show up in the comparisons.
    int notUseMailSlot = 7, overRouter = 7;
    EXPECT_EQ(GetCommOptions(&notUseMailSlot, &overRouter), 1);
    EXPECT_EQ(notUseMailSlot, 1);
    EXPECT_EQ(overRouter, 1);

    // OverRouter drops from 1 to 0 while NotUseMailSlot keeps the 1 of the first call. The result
    // is 1 all the same, so it does not tell that a value was skipped.
    EXPECT_EQ(SetCommOptions(-1, 0), 1);
    EXPECT_EQ(Stored("NotUseMailSlot"), 1) << "a negative value is not written";
    EXPECT_EQ(Stored("OverRouter"), 0);
    // Passing null leaves out a setting the caller does not want; the other one is still
    // delivered.
    EXPECT_EQ(GetCommOptions(nullptr, &overRouter), 1);
    EXPECT_EQ(overRouter, 0);
}

// The result is 1 for both calls even though the library is not ready, so callers can't detect the
// state from it. What gives it away is the output: the stored pair 1, 1 reads as 0, -1, and
// writing 0, 0 leaves the stored pair alone.
TEST_F(CommOptionsTest, ALibraryThatIsNotReadyGivesTheStartValuesAndTakesNothing) {
    SetStored("NotUseMailSlot", 1);
    SetStored("OverRouter", 1);
    MakeLibraryFail();
    int notUseMailSlot = 7, overRouter = 7;
    EXPECT_EQ(GetCommOptions(&notUseMailSlot, &overRouter), 1);
    EXPECT_EQ(notUseMailSlot, 0);
    EXPECT_EQ(overRouter, -1);
    EXPECT_EQ(SetCommOptions(0, 0), 1);
    EXPECT_EQ(Stored("NotUseMailSlot"), 1);
    EXPECT_EQ(Stored("OverRouter"), 1);
}

// The dialog as shown, then the clicks of a row and its closing button.
class CommOptionsProbe : public CCommOptionsDlg {
public:
    CommOptionsProbe() : CCommOptionsDlg(nullptr) {}
    int OnInitDialog() override {
        // The base class has to run first, because it sets the boxes and their visibility that the
        // next lines record.
        const int result = CCommOptionsDlg::OnInitDialog();
        mailSlotChecked = host::IsDlgButtonChecked(m_hWnd, kUseMailSlotBox) == host::BST_CHECKED;
        overRouterShown = host::IsWindowVisible(m_hOverRouter) != 0;
        overRouterChecked = host::IsDlgButtonChecked(m_hWnd, kOverRouterBox) == host::BST_CHECKED;
        // The clicks are posted, not sent, so they wait in the queue until the dialog's message
        // loop runs. The states recorded above are therefore those before any click, and the
        // closing message, posted last, is handled after the clicks.
        for (int box : clicks)
            if (box != 0)
                host::PostMessageA(host::GetDlgItem(m_hWnd, box), host::BM_CLICK, 0, 0);
        if (closing == 0)
            host::PostMessageA(m_hWnd, host::WM_CLOSE, 0, 0);
        else
            host::PostMessageA(host::GetDlgItem(m_hWnd, closing), host::BM_CLICK, 0, 0);
        return result;
    }
    int clicks[2] = {0, 0};
    int closing = host::IDOK; // 0: WM_CLOSE
    bool mailSlotChecked = false, overRouterShown = false, overRouterChecked = false;
};

// The mail slot box shows the opposite of the stored value. With NotUseMailSlot at 0 the box is
// checked; one click unchecks it and OK writes 1. The router box follows its value directly:
// stored 0 is unchecked, and a click followed by OK writes 1. Cancel and WM_CLOSE both end with
// result 2 and leave the stored pair as it was.
TEST_F(CommOptionsTest, TheDialogShowsTheSettingsAndWritesThemOnOkOnly) {
    struct Case {
        const char* label;
        int storedMailSlot, storedRouter; // -9: not stored
        const char* winver;
        bool failing;
        int clicks[2];
        int closing;
        // shown
        bool mailSlotChecked, routerShown, routerChecked;
        // after
        int result, notUseMailSlot, overRouter;
    };
    constexpr int kMail = CCommOptionsDlg::kUseMailSlotBox, kRouter = CCommOptionsDlg::kOverRouterBox;
    // The failing library has to stay the last case, since nothing in the loop takes the failure
    // back and any case after it would run against a library that is not ready.
    const Case cases[] = {
        {"as stored", 0, 1, nullptr, false, {0, 0}, host::IDOK, true, true, true, 1, 0, 1},
        {"unchecking mail slots", 0, 0, nullptr, false, {kMail, 0}, host::IDOK, true, true, false, 1, 1, 0},
        {"checking both", 1, 0, nullptr, false, {kMail, kRouter}, host::IDOK, false, true, false, 1, 0, 1},
        {"cancel", 0, 0, nullptr, false, {kMail, kRouter}, host::IDCANCEL, true, true, false, 2, 0, 0},
        {"closed", 1, 1, nullptr, false, {kMail, kRouter}, 0, false, true, true, 2, 1, 1},
        {"an old system hides the router box",
         0,
         -9,
         "4.0",
         false,
         {kMail, 0},
         host::IDOK,
         true,
         false,
         false,
         1,
         1,
         -9},
        {"a library that is not ready",
         -9,
         -9,
         nullptr,
         true,
         {kMail, 0},
         host::IDOK,
         true,
         false,
         false,
         1,
         -9,
         -9},
    };
    for (const Case& c : cases) {
        // Removing the whole key makes a case with -9 start without the value instead of
        // inheriting what the previous case wrote.
        host::RegDeleteKeyA(host::HKEY_LOCAL_MACHINE, kEnvKey);
        if (c.storedMailSlot != -9)
            SetStored("NotUseMailSlot", static_cast<host::DWORD>(c.storedMailSlot));
        if (c.storedRouter != -9)
            SetStored("OverRouter", static_cast<host::DWORD>(c.storedRouter));
        if (c.winver != nullptr)
            environment.Set("ORB_WINVER", c.winver);
        else
            environment.Clear("ORB_WINVER");
        if (c.failing)
            MakeLibraryFail();
        CommOptionsProbe dialog;
        dialog.clicks[0] = c.clicks[0];
        dialog.clicks[1] = c.clicks[1];
        dialog.closing = c.closing;
        // Run returns once the posted closing message has been handled, so the probe's recorded
        // states and the registry can both be examined afterwards.
        EXPECT_EQ(dialog.Run(), c.result) << c.label;
        EXPECT_EQ(dialog.mailSlotChecked, c.mailSlotChecked) << c.label;
        EXPECT_EQ(dialog.overRouterShown, c.routerShown) << c.label;
        EXPECT_EQ(dialog.overRouterChecked, c.routerChecked) << c.label;
        EXPECT_EQ(Stored("NotUseMailSlot"), c.notUseMailSlot) << c.label;
        // A hidden router box is never written: whatever the library had stays.
        EXPECT_EQ(Stored("OverRouter"), c.overRouter) << c.label;
    }
}

class TerminalServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {"ORB_WINVER", "ORB_WINPLATFORM", "ORB_TERMINAL_SERVER", "ORB_ABSENT_MODULES"})
            environment.Clear(name);
    }
    // The entries contain embedded null characters, so the length has to come from the string
    // object. "Terminal Server" with its two closing nulls is 17 bytes, where strlen would stop at
    // 15 and lose the list's terminator.
    void SetProductSuite(const std::string& entries) {
        CRegistryKey key(host::HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\ProductOptions", 1);
        host::RegSetValueExA(key.Handle(), "ProductSuite", 0, host::REG_MULTI_SZ,
                             reinterpret_cast<const host::BYTE*>(entries.data()),
                             static_cast<host::DWORD>(entries.size()));
    }
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
};

// The 95 family gives 0 whatever else is set. Version 4.0 goes by the ProductSuite list and
// ignores ORB_TERMINAL_SERVER, 5.0 goes by that variable, and 5.1 gives 1 without either. On 5.0 a
// missing system function turns the answer into 0 although the variable says yes.
TEST_F(TerminalServerTest, EachSystemIsAskedInItsOwnWay) {
    using namespace std::string_literals;
    struct Case {
        const char* label;
        const char* winver;
        const char* platform;
        const char* terminalServer;
        std::string productSuite; // empty: no value
        const char* absent;
        int expected;
    };
    // An entry of the suite list must match as a whole and in case, at whatever place it stands:
    // it counts as the second entry after "Small Business", but "Terminal Server Edition" and
    // "terminal server" do not. The s suffix keeps the nulls inside the literals.
    const Case cases[] = {
        {"the 95 family", "4.10", "1", "yes", "Terminal Server\0\0"s, nullptr, 0},
        {"NT 4 with the suite", "4.0", "NT", nullptr, "Small Business\0Terminal Server\0\0"s, nullptr, 1},
        {"NT 4 without it", "4.0", "NT", "yes", "Small Business\0\0"s, nullptr, 0},
        {"NT 4, a near name only", "4.0", "NT", nullptr, "Terminal Server Edition\0terminal server\0\0"s,
         nullptr, 0},
        {"NT 4, no suite value", "4.0", "NT", "yes", "", nullptr, 0},
        {"XP", "5.1", "NT", nullptr, "", nullptr, 1},
        {"2000 with terminal services", "5.0", "NT", "yes", "", nullptr, 1},
        {"2000 without", "5.0", "NT", nullptr, "", nullptr, 0},
        {"2000 without VerifyVersionInfoA", "5.0", "NT", "yes", "", "KERNEL32.DLL!VerifyVersionInfoA", 0},
        {"2000 without VerSetConditionMask", "5.0", "NT", "yes", "", "ntdll.dll!VerSetConditionMask", 0},
    };
    for (const Case& c : cases) {
        environment.Set("ORB_WINVER", c.winver);
        environment.Set("ORB_WINPLATFORM", c.platform);
        environment.Set("ORB_TERMINAL_SERVER", c.terminalServer);
        environment.Set("ORB_ABSENT_MODULES", c.absent);
        // The suite list of the previous case must be gone, or a 4.0 case without the value would
        // be answered from it.
        host::RegDeleteKeyA(host::HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\ProductOptions");
        if (!c.productSuite.empty())
            SetProductSuite(c.productSuite);
        EXPECT_EQ(IsTerminalServer(), c.expected) << c.label;
    }
}

} // namespace
