// What the status window takes from both language libraries: template 102 with every control of the
// bands and the window, its icon and accelerators, the pictures the status table's classes name and the
// paper size names.
#include "StatusWindowDialog.h"

#include "monitor/status/StatusTables.h"
#include "monitor/toolkit/CConsumablesViewBase.h"

#include "host/base/module/Resource.h"
#include "host/dialog/Accelerators.h"
#include "host/gdi/ResourceImages.h"
#include "host/window/KeyState.h"
#include "host/window/MessageBox.h"

#include <set>

namespace {

using namespace host;
using viewtest::StatusWindowDialog;

class StatusWindowTemplate : public StatusWindowDialog,
                             public ::testing::WithParamInterface<viewtest::Language> {
protected:
    void SetUp() override {
        StatusWindowDialog::SetUp();
        // The base has already opened the English library. Open closes that dialog and frees its
        // module before loading the one of the parameter, so each test sees a single language.
        Open(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Languages, StatusWindowTemplate,
                         ::testing::Values(viewtest::kEnglish, viewtest::kJapanese), [](const auto& info) {
                             // The suffix becomes part of the test name, which may hold only
                             // letters, digits and underscores and must differ between the
                             // parameters.
                             return std::string(info.param.codePage) == "932" ? "JP" : "EN";
                         });

TEST_P(StatusWindowTemplate, HoldsEveryControlOfTheBandsAboveOrBelowTheBoundary) {
    RECT boundary{};
    ASSERT_NE(Item(IDC_BAND_BOUNDARY), nullptr);
    GetWindowRect(Item(IDC_BAND_BOUNDARY), &boundary);
    RECT client{};
    GetClientRect(dialog, &client);
    // GetClientRect starts at 0,0, whereas the control rectangles are in screen coordinates.
    // Adding this origin brings the client edges into the same system.
    POINT clientOrigin{0, 0};
    ClientToScreen(dialog, &clientOrigin);
    // The two lists divide the controls by band: the upper ones must end at or above the
    // boundary's top edge, the lower ones begin at or below its bottom edge. A control that
    // crosses it would be cut when one band is moved without the other.
    const int upper[] = {IDC_STATUS_PICTURE,   IDC_STATUS_MESSAGE,    IDC_OWNER_HOST,
                         IDC_DETAIL_BTN,       IDC_TROUBLE_SHOOT_BTN, IDC_PRNCONTROL_BTN_1,
                         IDC_PRNCONTROL_BTN_2, IDC_PRNCONTROL_BTN_3,  IDC_TROUBLE_SHOOT_LABEL,
                         IDC_STATUS_ICON,      IDC_STATUS_TITLE,      IDOK};
    const int lower[] = {IDC_PAPER_SIZE_LABEL, IDC_PAPER_LEVEL_LABEL, IDC_TRAY1_LABEL,       IDC_TRAY2_LABEL,
                         IDC_TRAY1_SIZE,       IDC_TRAY2_SIZE,        IDC_TRAY1_GAUGE,       IDC_TRAY2_GAUGE,
                         IDC_TONER_LABEL,      IDC_SUPPLY_ICON,       IDC_TONER_EMPTY_LABEL, IDC_TONER_GAUGE,
                         IDC_TONER_FULL_LABEL};
    for (int id : upper) {
        ASSERT_NE(Item(id), nullptr) << id;
        RECT r{};
        GetWindowRect(Item(id), &r);
        EXPECT_LE(r.bottom, boundary.top) << id;
        EXPECT_GE(r.left, clientOrigin.x) << id;
        EXPECT_LE(r.right, clientOrigin.x + client.right) << id;
    }
    for (int id : lower) {
        ASSERT_NE(Item(id), nullptr) << id;
        RECT r{};
        GetWindowRect(Item(id), &r);
        EXPECT_GE(r.top, boundary.bottom) << id;
        EXPECT_LE(r.bottom, clientOrigin.y + client.bottom) << id;
        EXPECT_LE(r.right, clientOrigin.x + client.right) << id;
    }
    // The picture's place fits the printer pictures, which the control takes the size of.
    RECT picture{};
    GetClientRect(Item(IDC_STATUS_PICTURE), &picture);
    // The template gives sizes in dialog units, which turn into pixels by way of the font and
    // rounding, hence a margin of 4 around 75 by 60.
    EXPECT_NEAR(picture.right, 75, 4);
    EXPECT_NEAR(picture.bottom, 60, 4);
    EXPECT_EQ(Style(IDC_DETAIL_BTN) & 0xF, BS_OWNERDRAW);
    char className[32] = {};
    GetClassNameA(Item(IDC_STATUS_MESSAGE), className, sizeof className);
    EXPECT_STREQ(className, "RichEdit");
    // What depends on the status starts hidden.
    for (int id : {IDC_DETAIL_BTN, IDC_TROUBLE_SHOOT_BTN, IDC_TROUBLE_SHOOT_LABEL, IDC_PRNCONTROL_BTN_1,
                   IDC_PRNCONTROL_BTN_2, IDC_PRNCONTROL_BTN_3})
        EXPECT_FALSE(Visible(id)) << id;
    EXPECT_FALSE(Text(IDOK).empty());
    EXPECT_FALSE(Text(IDC_OWNER_HOST).empty());
}

TEST_P(StatusWindowTemplate, CarriesTheWindowIconAndTheProtocolErrorKey) {
    EXPECT_NE(LoadIconA(module, MAKEINTRESOURCEA(IDI_STATUS_WINDOW)), nullptr);
    HICON small =
        static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(IDI_STATUS_WINDOW), IMAGE_ICON, 16, 16, 0));
    // An icon loaded at a given size without the shared flag belongs to the caller and is
    // destroyed here; the one from LoadIconA is shared and is not.
    ASSERT_NE(small, nullptr);
    DestroyIcon(small);

    HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCEA(IDR_STATUS_ACCELERATORS));
    ASSERT_NE(table, nullptr);
    // Only Ctrl+Shift+E may give the command. Ctrl+E and a plain E must pass through untranslated.
    struct Case {
        bool control, shift;
        bool command;
    } cases[] = {{true, true, true}, {true, false, false}, {false, false, false}};
    for (const auto& c : cases) {
        // The message carries only the letter; the modifiers are looked up in the key state, so
        // they are set before translating.
        SetKeyDown(VK_CONTROL, c.control);
        SetKeyDown(VK_SHIFT, c.shift);
        MSG key{dialog, WM_KEYDOWN, 'E', 0, 0, {}};
        EXPECT_EQ(TranslateAcceleratorA(dialog, table, &key) != 0, c.command) << c.control << c.shift;
    }
    // The key state lives outside the fixture, so both keys are released to keep later tests from
    // seeing them held down.
    SetKeyDown(VK_CONTROL, false);
    SetKeyDown(VK_SHIFT, false);
}

TEST_P(StatusWindowTemplate, CarriesThePicturesOfEveryStatusClass) {
    // Sets, because classes may share a picture or icon and each id needs checking only once.
    std::set<DWORD> pictures;
    // These two icons are added by hand, as the loop below gathers only those the class entries
    // name.
    std::set<DWORD> icons{kAlternateIconId, 730};
    std::set<DWORD> overlays;
    for (const StatusClassEntry& entry : kClassTable) {
        // An entry with class id 0 ends the table.
        if (entry.classId == 0)
            break;
        pictures.insert(entry.pictureId);
        icons.insert(entry.iconId);
        // Each set bit stands for one overlay picture: with bits 0x5, the pictures for bit 0 and
        // bit 2 are collected.
        for (unsigned bit = 0; bit < 32; ++bit)
            if (entry.overlayBits & (1u << bit))
                overlays.insert(GetOverlayPicture(bit));
    }
    for (DWORD id : pictures) {
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), RT_BITMAP);
        ASSERT_NE(found, nullptr) << id;
        // A bitmap resource begins directly with its info header, without the file header of a
        // .bmp, so width and height can be read in place without creating a bitmap.
        const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, found)));
        ASSERT_NE(header, nullptr) << id;
        EXPECT_EQ(header->biWidth, 75) << id;
        EXPECT_EQ(header->biHeight, 60) << id;
    }
    for (DWORD id : icons) {
        HICON icon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, 0, 0, 0));
        EXPECT_NE(icon, nullptr) << id;
        DestroyIcon(icon);
    }
    for (DWORD id : overlays) {
        // An id of 0 would mean that a class uses a bit without an overlay picture. The size asked
        // for next is that of the printer pictures.
        ASSERT_NE(id, 0u);
        HICON icon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, 75, 60, 0));
        EXPECT_NE(icon, nullptr) << id;
        DestroyIcon(icon);
    }
}

TEST_P(StatusWindowTemplate, NamesEveryPaperSize) {
    std::set<std::string> names;
    // The code is a byte, so this covers every value a printer can send; an empty name is never
    // acceptable.
    for (int code = 0; code < 256; ++code) {
        std::string name = CConsumablesViewBase::PaperSizeName(module, static_cast<BYTE>(code));
        EXPECT_FALSE(name.empty()) << code;
        names.insert(name);
    }
    // 36 codes of their own, and the name of every other code.
    EXPECT_EQ(names.size(), 36u);
    char text[256] = {};
    // LoadStringA returns the number of characters copied, so 0 means the string is absent from
    // this language's library.
    for (UINT id = IDS_PAPER_SIZE_FIRST; id <= 1536; ++id)
        EXPECT_GT(LoadStringA(module, id, text, sizeof text), 0) << id;
    EXPECT_GT(LoadStringA(module, IDS_PAPER_SIZE_OTHER, text, sizeof text), 0);
}

TEST_F(StatusWindowDialog, PaperSizeNamesFallBackToOtherSizeThenUnknown) {
    // Code 0x03 has no name of its own and gets the general one, while 0x0E has one. The fixture's
    // English library fixes the expected texts.
    EXPECT_EQ(CConsumablesViewBase::PaperSizeName(module, 0x03), "Other Size");
    EXPECT_EQ(CConsumablesViewBase::PaperSizeName(module, 0x0E), "A4");
    // This library holds only part of the names: 0x0D is still found, but 0x0E and 0x77 both end
    // at the built-in "Unknown". So a missing string never produces an empty name.
    HMODULE sparse = LoadLibraryExA(PAPER_SIZE_FALLBACK, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(sparse, nullptr);
    EXPECT_EQ(CConsumablesViewBase::PaperSizeName(sparse, 0x0D), "A3");
    EXPECT_EQ(CConsumablesViewBase::PaperSizeName(sparse, 0x0E), "Unknown") << "its own name is missing";
    EXPECT_EQ(CConsumablesViewBase::PaperSizeName(sparse, 0x77), "Unknown");
    // Loaded by the test itself, so it is freed here; the fixture releases only its own module.
    FreeLibrary(sparse);
}

} // namespace
