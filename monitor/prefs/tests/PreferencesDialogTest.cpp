// The preferences dialog from the product's templates in ORBEN.DLL and ORBJP.DLL: the event list and
// its states, what OK and Cancel leave in the target entry, the sound option, the tray icon chooser and
// the resident helper's Run entry.
#include "PreferencesFixture.h"

#include "monitor/startup/InstanceTable.h"

#include "host/base/Handle.h"

#include <vector>

namespace {

using host::HWND;

constexpr int kOk = host::IDOK, kCancel = host::IDCANCEL;

// One row of the event list as copied from the open dialog: its kind, the text of column 0 and the
// state label of column 1.
struct Row {
    int type;
    std::string text;
    std::string label;
};

// Copies the rows while the dialog exists, so they can still be checked after it has closed. The
// reader comes in as a function because the list's texts are fetched through the dialog window.
std::vector<Row> Rows(COrbEnvDlg& object, HWND dialog, int (*rowText)(HWND, int, int, std::string&)) {
    std::vector<Row> rows;
    for (int row = 0; row < object.m_notifyList.RowCount(); ++row) {
        Row r{object.m_notifyList.TypeOf(row), {}, {}};
        rowText(dialog, row, 0, r.text);
        rowText(dialog, row, 1, r.label);
        rows.push_back(r);
    }
    return rows;
}

// Run opens the dialog, passes the object and its window to the test's function, and returns 0
// after OK or 1 after Cancel. The function therefore has to click one of the two, and whatever it
// wants to check later must be copied out before that click.
class PreferencesDialog : public PreferencesFixture {
protected:
    // Fits RowText to the out-parameter form that Rows calls; the 0 it returns is not used.
    static int Text(HWND dialog, int row, int column, std::string& out) {
        out = RowText(dialog, row, column);
        return 0;
    }
};

TEST_F(PreferencesDialog, TheEventListShowsEveryOfferedKindWithItsStoredOrDefaultState) {
    // The labels follow the states of kinds 11, 14, 4, 7 and 9, which are 1, 0, 1, 2 and 0:
    // "Notify", "Do not notify", "Notify", "Once a day", "Do not notify". The Japanese case leaves
    // its texts open and only asks that they are not empty.
    struct Case {
        const char* language;
        const char* library;
        const char* codePage;
        const char* caption;
        std::vector<std::string> kinds;
        std::vector<std::string> labels;
    } const cases[] = {
        {"English",
         ORB_RESOURCE_EN,
         "1252",
         "Monitoring Preferences : Office Printer",
         {"Communication errors", "Status could not be confirmed", "Warnings while printing",
          "Toner nearly empty", "Toner low"},
         {"Notify", "Do not notify", "Notify", "Once a day", "Do not notify"}},
        {"Japanese", ORB_RESOURCE_JP, "932", nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        UseLanguage(c.language, c.library, c.codePage);
        std::vector<Row> rows;
        std::string caption;
        EXPECT_EQ(Run([&](COrbEnvDlg& object, HWND dialog) {
                      rows = Rows(object, dialog, Text);
                      char title[260] = {};
                      host::GetWindowTextA(dialog, title, sizeof title);
                      caption = title;
                      Snapshot(dialog, std::string("preferences-") + c.language);
                      Click(dialog, kCancel);
                  }),
                  1);
        // Asserted rather than expected, because the loop below indexes types and the expected
        // texts by row.
        ASSERT_EQ(rows.size(), 5u);
        const int types[] = {11, 14, 4, 7, 9}; // the notification-type table's order
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].type, types[i]);
            EXPECT_FALSE(rows[i].text.empty()) << i;
            EXPECT_FALSE(rows[i].label.empty()) << i;
            if (!c.kinds.empty()) {
                EXPECT_EQ(rows[i].text, c.kinds[i]);
                EXPECT_EQ(rows[i].label, c.labels[i]) << rows[i].text;
            }
        }
        // Without a full expected caption only its end is compared, the part holding the printer's
        // name.
        if (c.caption != nullptr)
            EXPECT_EQ(caption, c.caption);
        else
            EXPECT_TRUE(caption.ends_with(" : Office Printer")) << caption;
    }
    // The defaults were copied into the Notify key on first use; a kind the profile leaves out is 0.
    EXPECT_EQ(Notify("004"), 1u);
    // Cancel ended both runs, so these values come from the opening of the dialog and not from a
    // save.
    EXPECT_EQ(Notify("007"), 2u);
    EXPECT_EQ(Notify("011"), 1u);
    EXPECT_EQ(Notify("014"), 0u);
}

// Kind 9 has three states and starts at 0, so three clicks give 1, 2, 0. Kind 4 has only off and
// on and starts at 1, so it gives 0, 1, 0. The space key then takes kind 4 from 0 to 1, and OK
// saves 0 for kind 9 and 1 for kind 4.
TEST_F(PreferencesDialog, ClicksAndTheSpaceKeyCycleTheStateOfARow) {
    std::vector<int> daily, plain, spaced;
    EXPECT_EQ(Run([&](COrbEnvDlg& object, HWND dialog) {
                  const int nine = RowOfType(object, 9), four = RowOfType(object, 4);
                  for (int i = 0; i < 3; ++i) {
                      ClickRow(dialog, nine);
                      daily.push_back(object.m_notifyList.StateOf(nine));
                      ClickRow(dialog, four);
                      plain.push_back(object.m_notifyList.StateOf(four));
                  }
                  // The space key cycles the selected row (the last one clicked).
                  host::SendDlgItemMessageA(dialog, 200, host::WM_KEYDOWN, host::VK_SPACE, 0);
                  // Kind 4 was clicked last and is still selected, so the key must act on that row
                  // and not on kind 9.
                  spaced.push_back(object.m_notifyList.StateOf(four));
                  EXPECT_EQ(RowText(dialog, four, 1), "Notify");
                  Click(dialog, kOk);
              }),
              0);
    EXPECT_EQ(daily, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(plain, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(spaced, (std::vector<int>{1}));
    EXPECT_EQ(Notify("009"), 0u);
    EXPECT_EQ(Notify("004"), 1u);
}

TEST_F(PreferencesDialog, OkClearsTheOnceADayMemoryOnlyWhenNoKindIsOnceADay) {
    struct Case {
        const char* name;
        bool clickToxDaily; // row 7 starts at 2: one click turns it off
        // Also decides the second memory value: ConsumablesLow_Bit is expected to be 0 when this
        // is 0, and otherwise to keep its 4.
        host::DWORD limitAfter;
    } const cases[] = {{"a kind stays once a day", false, 20261218}, {"none is once a day", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Values written before the dialog opens count as the user's own and are not replaced by
        // the profile's defaults.
        CRegistryKey notify(host::HKEY_CURRENT_USER, (TargetKey() + "\\Notify").c_str(), 1);
        notify.WriteDword("007", 2);
        // Kind 9 can be once a day as well; setting it to 0 leaves kind 7 alone to decide the
        // outcome.
        notify.WriteDword("009", 0);
        notify.WriteDword("PopupLimit_Date", 20261218);
        notify.WriteDword("ConsumablesLow_Bit", 4);
        EXPECT_EQ(Run([&](COrbEnvDlg& object, HWND dialog) {
                      if (c.clickToxDaily)
                          ClickRow(dialog, RowOfType(object, 7));
                      Click(dialog, kOk);
                  }),
                  0);
        // One click takes kind 7 from 2 round to 0. Then no kind is at 2 and both memory values
        // are cleared; without the click 2 stays and so do they.
        EXPECT_EQ(Notify("007"), c.clickToxDaily ? 0u : 2u);
        EXPECT_EQ(Notify("PopupLimit_Date"), c.limitAfter);
        EXPECT_EQ(Notify("ConsumablesLow_Bit"), c.limitAfter == 0 ? 0u : 4u);
    }
}

TEST_F(PreferencesDialog, CancelWritesNothingEvenAfterChanges) {
    // The first run ends with OK so that stored values and a Run entry exist for Cancel to leave
    // alone.
    ASSERT_EQ(Run([&](COrbEnvDlg&, HWND dialog) { Click(dialog, kOk); }), 0);
    const std::string before = RunValue();
    EXPECT_EQ(Run([&](COrbEnvDlg& object, HWND dialog) {
                  // Changes one thing of each sort: two event rows, the sound box (202) and the
                  // tray icon box (206).
                  ClickRow(dialog, RowOfType(object, 11));
                  ClickRow(dialog, RowOfType(object, 9));
                  Click(dialog, 202);
                  Click(dialog, 206);
                  Click(dialog, kCancel);
              }),
              1);
    EXPECT_EQ(Notify("011"), 1u);
    EXPECT_EQ(Notify("009"), 0u);
    EXPECT_EQ(Setting("SoundNotifyEnable"), 1u);
    EXPECT_EQ(Setting("TrayIconEnable"), 1u);
    EXPECT_EQ(RunValue(), before);
}

TEST_F(PreferencesDialog, TheDefaultsButtonGoesBackToTheProfileWhereOnceADayCountsAsOff) {
    CRegistryKey notify(host::HKEY_CURRENT_USER, (TargetKey() + "\\Notify").c_str(), 1);
    // Only "009" ends in 9, so it gets 2 and the other four get 0. The button must then move 004
    // and 011 from 0 to 1 and 009 from 2 to 0, while 007 stays at 0 although the profile says 2.
    for (const char* name : {"004", "007", "009", "011", "014"})
        notify.WriteDword(name, name[2] == '9' ? 2 : 0);
    // Stored as off, so the box opens unchecked and the check mark after the click can only come
    // from the defaults button (203).
    CRegistryKey(host::HKEY_CURRENT_USER, TargetKey().c_str(), 1).WriteDword("SoundNotifyEnable", 0);
    EXPECT_EQ(Run([&](COrbEnvDlg&, HWND dialog) {
                  EXPECT_EQ(host::IsDlgButtonChecked(dialog, 202), host::BST_UNCHECKED);
                  Click(dialog, 203);
                  EXPECT_EQ(host::IsDlgButtonChecked(dialog, 202), host::BST_CHECKED);
                  Click(dialog, kOk);
              }),
              0);
    EXPECT_EQ(Notify("004"), 1u);
    EXPECT_EQ(Notify("007"), 0u) << "the profile's 2 is not a default the button gives";
    EXPECT_EQ(Notify("009"), 0u);
    EXPECT_EQ(Notify("011"), 1u);
    EXPECT_EQ(Setting("SoundNotifyEnable"), 1u);
}

TEST_F(PreferencesDialog, WithoutTheSoundOptionItsControlsAreHiddenAndSoundIsSavedOff) {
    UseLanguage("English", ORB_RESOURCE_EN, "1252", "");
    // Both start as true, so the checks below fail if the function never ran.
    bool boxVisible = true, pictureVisible = true;
    EXPECT_EQ(Run([&](COrbEnvDlg&, HWND dialog) {
                  // Visibility is read before OK, since the controls go away with the dialog.
                  boxVisible = host::IsWindowVisible(host::GetDlgItem(dialog, 202));
                  pictureVisible = host::IsWindowVisible(host::GetDlgItem(dialog, 201));
                  Click(dialog, kOk);
              }),
              0);
    EXPECT_FALSE(boxVisible);
    EXPECT_FALSE(pictureVisible);
    // The profile's 1 must not be saved for a box the user cannot see.
    EXPECT_EQ(Setting("SoundNotifyEnable"), 0u) << "the profile's default is 1";
}

// Clearing the box empties the chooser and shows preview 3, the one for no icon. Checking it again
// brings back the three icons, numbered 0 to 2; choosing number 2 shows preview 2, and OK stores
// that number.
TEST_F(PreferencesDialog, TheTrayIconChooserFollowsTheCheckBoxAndTheChoiceIsSaved) {
    int itemsOff = -1, itemsOn = -1;
    bool previewNone = false, previewChosen = false;
    EXPECT_EQ(
        Run([&](COrbEnvDlg& object, HWND dialog) {
            const HWND chooser = host::GetDlgItem(dialog, 205);
            EXPECT_EQ(host::IsDlgButtonChecked(dialog, 206), host::BST_CHECKED);
            // Starting from -1 makes the search include item 0; the result 1 is therefore the
            // first selected item of the whole list.
            EXPECT_EQ(host::SendMessageA(chooser, host::LVM_GETNEXTITEM, static_cast<host::WPARAM>(-1),
                                         host::LVNI_SELECTED),
                      1)
                << "the profile's choice";
            Click(dialog, 206);
            itemsOff = static_cast<int>(host::SendMessageA(chooser, host::LVM_GETITEMCOUNT, 0, 0));
            // The picture control is asked for its bitmap handle, so the comparison shows that it
            // holds the dialog's own preview and not just a similar picture.
            previewNone = host::SendDlgItemMessageA(dialog, 207, host::STM_GETIMAGE, host::IMAGE_BITMAP, 0) ==
                          reinterpret_cast<host::LRESULT>(object.m_hPreview[3].get());
            Snapshot(dialog, "preferences-no-tray-icon");
            Click(dialog, 206);
            itemsOn = static_cast<int>(host::SendMessageA(chooser, host::LVM_GETITEMCOUNT, 0, 0));
            host::LVITEMA select{};
            select.state = select.stateMask = host::LVIS_SELECTED;
            // The message carries the item number, 2, and the structure supplies only the state
            // and its mask. Setting the state this way must update the preview as a user's click
            // would.
            host::SendMessageA(chooser, host::LVM_SETITEMSTATE, 2, reinterpret_cast<host::LPARAM>(&select));
            previewChosen =
                host::SendDlgItemMessageA(dialog, 207, host::STM_GETIMAGE, host::IMAGE_BITMAP, 0) ==
                reinterpret_cast<host::LRESULT>(object.m_hPreview[2].get());
            Snapshot(dialog, "preferences-tray-icon-2");
            Click(dialog, kOk);
        }),
        0);
    EXPECT_EQ(itemsOff, 0);
    EXPECT_EQ(itemsOn, 3);
    EXPECT_TRUE(previewNone);
    EXPECT_TRUE(previewChosen);
    EXPECT_EQ(Setting("TrayIconEnable"), 1u);
    EXPECT_EQ(Setting("TrayIconSelected"), 2u);
}

TEST_F(PreferencesDialog, OkRegistersTheHelperInTheRunKeyOrRemovesItAndStartsTheHelper) {
    // The first OK runs with the tray icon on, which leaves the Run entry and the command file
    // that the second half expects to see removed.
    ASSERT_EQ(Run([&](COrbEnvDlg&, HWND dialog) { Click(dialog, kOk); }), 0);
    const std::string value = RunValue();
    const std::size_t file = value.find(" /A \"");
    ASSERT_NE(file, std::string::npos) << value;
    EXPECT_NE(value.find("N_ORBIC1.EXE"), std::string::npos) << value;
    // The searched text is 5 characters long, so the path starts at file + 5; the 6 taken off the
    // length are those 5 and the closing quote. For X /A "F" the size is 8 and file is 1, which
    // leaves 8 - 1 - 6 = 1 character, F.
    const std::string commandFile = value.substr(file + 5, value.size() - file - 6);
    EXPECT_NE(commandFile.find("N_L"), std::string::npos) << commandFile;
    std::ifstream in(host::ResolvePath(commandFile.c_str()), std::ios::binary);
    const std::string lines(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(lines.find("/P \"Office Printer\""), std::string::npos) << lines;
    EXPECT_NE(lines.find("/M \"NV-5000\""), std::string::npos) << lines;
    const std::string first = HelperLogAfter(1);
    EXPECT_NE(first.find("file: /P \"Office Printer\""), std::string::npos) << first;
    // "/R" appears only when the tray icon is off, as the second half shows, so it must be absent
    // here.
    EXPECT_EQ(first.find("/R"), std::string::npos) << "the tray icon is shown";

    ASSERT_EQ(Run([&](COrbEnvDlg&, HWND dialog) {
                  Click(dialog, 206);
                  Click(dialog, kOk);
              }),
              0);
    EXPECT_EQ(RunValue(), "<none>");
    EXPECT_FALSE(std::filesystem::exists(host::ResolvePath(commandFile.c_str()))) << "the old command file";
    // The helper takes "/R" from its command file.
    const std::string second = HelperLogAfter(2);
    // The search starts behind the text of the first run, so only a line added by the second OK
    // can satisfy it.
    EXPECT_NE(second.find("file: /R", first.size()), std::string::npos) << second;
    EXPECT_EQ(Setting("TrayIconEnable"), 0u);
}

TEST_F(PreferencesDialog, MissingPiecesEndThePreferencesBeforeTheDialog) {
    EXPECT_EQ(RunPreferences(kPrinter, kModel, kPort, "C:\\ORB\\NOLIB.DLL"), 255);
    EXPECT_NE(MessageBoxLog().find("NORVA Orbwatch 3: Cannot link Resource Dll"), std::string::npos);
    // Empties the model's profile entry. The next call is given a real library, so only the
    // profile can end it with 255.
    CRegistryKey(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Profile", 1).WriteString(kModel, "");
    EXPECT_EQ(RunPreferences(kPrinter, kModel, kPort, libraryPath.c_str()), 255);
    EXPECT_NE(MessageBoxLog().find("The settings of this printer could not be found."), std::string::npos);
}

// A plain window is registered as if it were the printer's first dialog. RunPreferences then finds
// it and answers 1 without a click from the test, and the existing registration must survive that.
TEST_F(PreferencesDialog, ASecondDialogForThePrinterClosesAtOnceAndLeavesTheFirstRegistered) {
    host::RegisterStandardControls();
    const HWND first = host::CreateWindowExA(0, "STATIC", "first", host::WS_POPUP | host::WS_VISIBLE, 0, 0,
                                             10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    // The user's name is part of what identifies an instance, so the test registers under the name
    // of the user it runs as, like the dialog it starts.
    char user[260] = {};
    host::DWORD size = sizeof user;
    host::GetUserNameA(user, &size);
    HWND existing = nullptr;
    host::HANDLE table = nullptr;
    ASSERT_EQ(RegisterInstance(kPrinter, kPort, user, 0, first, &existing, &table), kInstanceRegistered);
    EXPECT_EQ(RunPreferences(kPrinter, kModel, kPort, libraryPath.c_str()), 1);
    EXPECT_EQ(RunValue(), "<none>") << "it ends as by Cancel";
    // The first dialog's registration stays.
    HWND still = nullptr;
    host::HANDLE probe = nullptr;
    // A second registration under the same names serves as a probe: it must be refused as already
    // shown and hand back the first window. Had the second dialog removed the entry on its way
    // out, this call would register instead.
    EXPECT_EQ(RegisterInstance(kPrinter, kPort, user, 0, nullptr, &still, &probe), kInstanceAlreadyShown);
    EXPECT_EQ(still, first);
    host::CloseHandle(probe);
    // The entry is released through the table handle, so this has to come before the handle is
    // closed.
    ReleaseInstance(table, kPrinter, kPort, user, 0);
    host::CloseHandle(table);
    host::DestroyWindow(first);
}

} // namespace
