// Who may change the sharing of printers: an administrator sees the shared-printer box and the
// communication options enabled; a plain user (a forked child dropped to an unused uid) sees both locked.
#include "PreferencesFixture.h"

#include "testing/AsOtherUser.h"

#include <unistd.h>

namespace {

constexpr int kShareMonitor = 208, kCommOptions = 272;
enum : int { kShareEnabled = 1, kOptionsEnabled = 2, kLocked = 4, kRan = 8 };

class PreferencesRights : public PreferencesFixture {
protected:
    // The dialog's state of the two sharing controls, as the user sees it.
    int DialogState() {
        int state = 0;
        Run([&](COrbEnvDlg& object, host::HWND dialog) {
            state |= kRan;
            if (host::IsWindowEnabled(host::GetDlgItem(dialog, kShareMonitor)))
                state |= kShareEnabled;
            if (host::IsWindowEnabled(host::GetDlgItem(dialog, kCommOptions)))
                state |= kOptionsEnabled;
            if (object.m_bAdminLocked)
                state |= kLocked;
            Click(dialog, host::IDCANCEL);
        });
        return state;
    }
};

TEST_F(PreferencesRights, APlainUserFindsTheSharingLockedAnAdministratorDoesNot) {
    if (geteuid() != 0)
        GTEST_SKIP() << "dropping to another account needs root";
    EXPECT_EQ(DialogState(), kRan | kShareEnabled | kOptionsEnabled) << "root administers the machine";

    const uid_t plain = orbtest::UnusedUid();
    // The installation belongs to the user who runs the dialog.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path()))
        EXPECT_EQ(lchown(entry.path().c_str(), plain, plain), 0) << entry.path();
    EXPECT_EQ(chown(root.path().c_str(), plain, plain), 0);
    EXPECT_EQ(orbtest::RunAsOtherUser(plain, {}, [&] { return DialogState(); }), kRan | kLocked);
    if (const auto lpadmin = orbtest::GroupNamed("lpadmin")) {
        EXPECT_EQ(orbtest::RunAsOtherUser(plain, {*lpadmin}, [&] { return DialogState(); }),
                  kRan | kShareEnabled | kOptionsEnabled)
            << "a member of lpadmin administers printing";
    }
}

} // namespace
