// Tests of module resources: every kind found and read, icon groups, dialogs, strings by language.
#include "host/base/module/Resource.h"

#include "host/base/LastError.h"
#include "host/base/tests/fixtures/TestResources.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace host {
namespace {

using Bytes = std::vector<unsigned char>;

// Loads a library of known resources and checks what the Windows resource calls give back, down to
// single bytes. Expected bytes come from the fixture files through FixtureBytes, which can drop a
// file header, or are spelled out in the tests. The fixture pins language and code page and loads
// the library; its Read goes from find to load, lock and size, while String covers LoadStringA.
// Tests of language choice change the environment between calls with the library still loaded. A
// fixture file that can't be opened yields an empty vector, and a skip beyond the end is limited
// to the size.
Bytes FixtureBytes(const std::string& name, std::size_t skip = 0) {
    std::ifstream in(std::string(ORB_TEST_FIXTURES) + "/" + name, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(skip, bytes.size())));
    return bytes;
}

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pins US English and code page 1252, so that results don't depend on the settings of the
        // machine.
        environment.Set("ORB_LANGID", "0x0409");
        environment.Set("ORB_CODEPAGE", "1252");
        library = LoadLibraryA(ORB_TEST_RESOURCE_LIBRARY);
        ASSERT_NE(library, nullptr) << GetLastError();
    }
    void TearDown() override {
        // gtest runs TearDown even after a fatal failure in SetUp, so the library may be null
        // here.
        if (library != nullptr)
            FreeLibrary(library);
    }

    // The bytes of a resource, or an empty vector with a test failure when it cannot be read.
    Bytes Read(LPCSTR name, LPCSTR type, WORD language = 0) {
        // The two calls take type and name in opposite order. Language 0 stands for the normal
        // search, so a test can't ask for language 0 itself through this helper.
        HRSRC resource =
            language ? FindResourceExA(library, type, name, language) : FindResourceA(library, name, type);
        // EXPECT and a return, because gtest's ASSERT macros work only in functions that return
        // void.
        EXPECT_NE(resource, nullptr) << "last error " << GetLastError();
        if (resource == nullptr)
            return {};
        HGLOBAL loaded = LoadResource(library, resource);
        EXPECT_NE(loaded, nullptr);
        auto* data = static_cast<const unsigned char*>(LockResource(loaded));
        DWORD size = SizeofResource(library, resource);
        // A copy, so the bytes stay valid whatever later happens to the library.
        return Bytes(data, data + size);
    }

    std::string String(UINT id, int bufferSize = 256) {
        // Filled with 'x' so that a missing NUL shows: strlen then runs on past the returned
        // length. The terminator must stand exactly at that length.
        std::vector<char> buffer(static_cast<std::size_t>(bufferSize) + 1, 'x');
        int length = LoadStringA(library, id, buffer.data(), bufferSize);
        EXPECT_EQ(static_cast<std::size_t>(length), std::strlen(buffer.data()));
        return std::string(buffer.data(), static_cast<std::size_t>(length));
    }

    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    HMODULE library = nullptr;
};

// Bitmaps are compared from byte 14 on, as a .bmp file starts with a 14-byte BITMAPFILEHEADER that
// the resource doesn't carry. Numbers are little-endian. An accelerator entry takes 8 bytes:
// flags, key, command and padding; the last one's flags are 0x8D, which is FVIRTKEY | FSHIFT |
// FCONTROL (0x0D) plus the end mark 0x80.
TEST_F(ResourceTest, EveryKindIsFoundSizedAndReadByteForByte) {
    struct Case {
        const char* what;
        LPCSTR type;
        LPCSTR name;
        Bytes expected;
    } cases[] = {
        {"bitmap with BITMAPINFOHEADER", RT_BITMAP, MAKEINTRESOURCEA(IDB_PICTURE),
         FixtureBytes("picture.bmp", 14)},
        {"bitmap with BITMAPCOREHEADER", RT_BITMAP, MAKEINTRESOURCEA(IDB_CORE), FixtureBytes("core.bmp", 14)},
        {"bitmap by \"#id\"", RT_BITMAP, "#200", FixtureBytes("picture.bmp", 14)},
        {"RCDATA from a file", RT_RCDATA, MAKEINTRESOURCEA(IDR_BLOB), FixtureBytes("blob.bin")},
        {"RCDATA inline: WORD, DWORD, narrow and wide text",
         RT_RCDATA,
         MAKEINTRESOURCEA(IDR_INLINE),
         {1, 0, 3, 2, 0, 0, 'a', 'b', 'c', 0, 0xFF, 0xFF}},
        {"RCDATA with a string name, asked in lower case", RT_RCDATA, "panel", {'n', 'a', 'm', 'e', 'd'}},
        {"WAVE", "WAVE", MAKEINTRESOURCEA(IDW_CHIME), FixtureBytes("chime.wav")},
        {"string type in another case", "wave", MAKEINTRESOURCEA(IDW_CHIME), FixtureBytes("chime.wav")},
        {"type 513 from a file", MAKEINTRESOURCEA(RT_PAPERSIZETABLE), MAKEINTRESOURCEA(1025),
         FixtureBytes("blob.bin")},
        {"type 514 inline", MAKEINTRESOURCEA(RT_MODELINFO), MAKEINTRESOURCEA(108), {0x34, 0x12, 5, 0, 0, 0}},
        {"type 525 from a file", MAKEINTRESOURCEA(RT_RENDERPARAMS), MAKEINTRESOURCEA(3),
         FixtureBytes("sheet.emf")},
        {"type RC_EMF", "RC_EMF", MAKEINTRESOURCEA(201), FixtureBytes("sheet.emf")},
        {"accelerators as ACCELTABLEENTRY",
         RT_ACCELERATOR,
         MAKEINTRESOURCEA(IDA_MAIN),
         {0, 0, 3, 0, 0x41, 0x9C, 0, 0, 1, 0, 0x70, 0, 0x42, 0x9C, 0, 0, 0x8D, 0, 'A', 0, 0x43, 0x9C, 0, 0}},
    };
    // String names and types are found in any case, and "#200" means the integer id 200.
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.name, c.type), c.expected) << c.what;
}

TEST_F(ResourceTest, IconGroupNamesItsImages) {
    Bytes group = Read(MAKEINTRESOURCEA(IDI_PRINTER), RT_GROUP_ICON);
    // A 6-byte header and 14 bytes for each of two images. The header holds a reserved 0, type 1
    // for icons and the count 2.
    ASSERT_EQ(group.size(), 6u + 2 * 14);
    EXPECT_EQ(Bytes(group.begin(), group.begin() + 6), (Bytes{0, 0, 1, 0, 2, 0}));
    Bytes file = FixtureBytes("printer.ico");
    for (int i = 0; i < 2; ++i) {
        // Entries are 14 bytes in the group but 16 in the .ico file: the first 12 bytes agree,
        // then the group has a 2-byte resource id where the file has a 4-byte offset. Hence the
        // different strides.
        const unsigned char* entry = group.data() + 6 + 14 * i;
        const unsigned char* fileEntry = file.data() + 6 + 16 * i;
        // Width, height, colours, reserved, planes, bit count and size as in the .ico directory.
        EXPECT_EQ(Bytes(entry, entry + 12), Bytes(fileEntry, fileEntry + 12)) << "image " << i;
        WORD id = static_cast<WORD>(entry[12] | entry[13] << 8);
        // The top byte is widened to DWORD first: as a plain int, a value of 0x80 or more shifted
        // by 24 would reach the sign bit.
        DWORD offset = fileEntry[12] | fileEntry[13] << 8 | fileEntry[14] << 16 | DWORD{fileEntry[15]} << 24;
        DWORD size = fileEntry[8] | fileEntry[9] << 8 | fileEntry[10] << 16 | DWORD{fileEntry[11]} << 24;
        // Follows the id from the group to the RT_ICON resource, which must hold the very bytes
        // the .ico file has at that offset.
        EXPECT_EQ(Read(MAKEINTRESOURCEA(id), RT_ICON),
                  Bytes(file.begin() + offset, file.begin() + offset + size));
    }
}

TEST_F(ResourceTest, DialogTemplatesAreInTheWindowsBinaryForm) {
    // DIALOG: DLGTEMPLATE, no menu, default class, caption; items DWORD-aligned DLGITEMTEMPLATEs.
    Bytes plain = Read(MAKEINTRESOURCEA(IDD_PLAIN), RT_DIALOG);
    Bytes expected;
    // Appends 16 bits low byte first, whatever the byte order of the machine; dword and text build
    // on it.
    auto word = [&](unsigned v) {
        expected.push_back(static_cast<unsigned char>(v));
        expected.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto dword = [&](unsigned v) {
        word(v & 0xFFFF);
        word(v >> 16);
    };
    // Widens each byte to one UTF-16 unit, which is right for the ASCII texts used here, and ends
    // with a zero word.
    auto text = [&](const char* s) {
        for (; *s; ++s)
            word(static_cast<unsigned char>(*s));
        word(0);
    };
    // Pads to a multiple of 4 counted from the start of the template. Header, menu, class and
    // "Plain" take 18 + 2 + 2 + 12 = 34 bytes, so the first item starts at 36.
    auto align = [&] {
        while (expected.size() % 4)
            expected.push_back(0);
    };
    dword(0x80880000 | 0x00C00000); // WS_POPUP | WS_BORDER | WS_SYSMENU, and WS_CAPTION for CAPTION
    dword(0);
    // The number of items; the next line gives x, y, width and height.
    word(2);
    word(0), word(0), word(100), word(50);
    // A zero word each for no menu and the default class, then the caption.
    word(0), word(0), text("Plain");
    align();
    dword(0x50000000 | 0x00020000 | 1); // WS_CHILD | WS_VISIBLE | WS_GROUP | SS_CENTER
    // Extended style, position, size and the 16-bit control id, 0xFFFF being -1.
    dword(0), word(5), word(5), word(90), word(10), word(0xFFFF);
    // 0xFFFF says that a predefined class number follows instead of a name: 0x82 is a static
    // control, 0x80 below a button. The final zero word means no creation data.
    word(0xFFFF), word(0x82), text("Centred"), word(0);
    align();
    dword(0x50000000 | 0x00010000); // WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON
    dword(0), word(25), word(30), word(50), word(14), word(2);
    word(0xFFFF), word(0x80), text("Cancel"), word(0);
    EXPECT_EQ(plain, expected);

    // DIALOGEX: DLGTEMPLATEEX with the font, then DLGITEMTEMPLATEEX items.
    Bytes ex = Read(MAKEINTRESOURCEA(IDD_MAIN), RT_DIALOG);
    // The fixed part of the extended header is 26 bytes, so this guards the reads at fixed offsets
    // below.
    ASSERT_GT(ex.size(), 26u);
    auto at16 = [&](std::size_t o) { return static_cast<unsigned>(ex[o] | ex[o + 1] << 8); };
    auto at32 = [&](std::size_t o) { return at16(o) | at16(o + 2) << 16; };
    // Version 1 and the signature 0xFFFF mark the extended form; a plain template has its style in
    // these four bytes.
    EXPECT_EQ(at16(0), 1u);
    EXPECT_EQ(at16(2), 0xFFFFu);
    EXPECT_EQ(at32(8), 0x80u) << "WS_EX_TOOLWINDOW";
    EXPECT_EQ(at32(12), 0x80000000u | 0x00C00000 | 0x00080000 | 0x80 | 0x40) << "style with DS_SETFONT";
    EXPECT_EQ(at16(16), 5u);
    EXPECT_EQ(at16(18), 10u);
    EXPECT_EQ(at16(20), 20u);
    // From here on fields vary in length, so the offset has to be moved along: menu, class,
    // caption, font.
    std::size_t o = 26;
    EXPECT_EQ(at16(o), 0u);     // menu
    EXPECT_EQ(at16(o + 2), 0u); // class
    o += 4;
    std::u16string caption;
    for (; at16(o) != 0; o += 2)
        caption += static_cast<char16_t>(at16(o));
    EXPECT_EQ(caption, u"Printer status");
    o += 2;
    // The font fields are there only because the style has DS_SETFONT. Size and weight take a word
    // each, italic and charset one byte each.
    EXPECT_EQ(at16(o), 8u);       // point size
    EXPECT_EQ(at16(o + 2), 400u); // weight
    EXPECT_EQ(ex[o + 4], 0);      // italic
    EXPECT_EQ(ex[o + 5], 1);      // charset
}

// Strings are stored in blocks of 16, and the language is chosen for a whole block, not for one
// string. That is why a string missing from the chosen block comes out empty even where another
// language has it.
TEST_F(ResourceTest, StringsComeOutInTheSystemCodePageOfTheChosenLanguage) {
    struct Case {
        const char* language;
        const char* codePage;
        UINT id;
        std::string expected;
    } cases[] = {
        {"0x0409", "1252", IDS_HELLO, "Hello"},
        {"0x0409", "1252", IDS_LATIN, "Caf\xE9 \"quoted\" \"doubled\""},
        {"0x0411", "932", IDS_HELLO, "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD"},
        // The Japanese block 1 is chosen and has no string 2; block 2 exists in English only.
        {"0x0411", "932", IDS_LATIN, ""},
        {"0x0411", "932", IDS_SECOND_BLOCK, "second block"},
        {"0x0409", "1252", IDS_NEUTRAL, "English over neutral"},
        // A language without the block (German; Japanese for block 3) gets the neutral one, then US
        // English, then any language's; the code page decides only how the text comes out.
        {"0x0407", "1252", IDS_NEUTRAL, "neutral"},
        {"0x0411", "932", IDS_NEUTRAL, "neutral"},
        {"0x0407", "1252", IDS_HELLO, "Hello"},
        {"0x0407", "932", IDS_JAPANESE_ONLY, "\x93\xFA\x96\x7B\x8C\xEA\x82\xBE\x82\xAF"},
    };
    for (const Case& c : cases) {
        // Set anew for each row while the library stays loaded, so both settings must take effect
        // at the next LoadStringA.
        environment.Set("ORB_LANGID", c.language);
        environment.Set("ORB_CODEPAGE", c.codePage);
        EXPECT_EQ(String(c.id), c.expected) << c.language << " " << c.id;
    }
}

// The buffer size includes the NUL. With 6 bytes there is room for 5: "A str" in 1252, but only 4
// bytes in 932, as a third character would need a sixth. With 7 bytes it fits.
TEST_F(ResourceTest, LongStringsAreCutAsWindowsCutsThem) {
    struct Case {
        const char* codePage;
        const char* language;
        int buffer;
        std::string expected;
    } cases[] = {
        {"1252", "0x0409", 6, "A str"},
        {"1252", "0x0409", 1, ""},
        // Never inside a double-byte character: 5 bytes of room hold two characters.
        {"932", "0x0411", 6, "\x93\xFA\x96\x7B"},
        {"932", "0x0411", 7, "\x93\xFA\x96\x7B\x8C\xEA"},
    };
    for (const Case& c : cases) {
        environment.Set("ORB_LANGID", c.language);
        environment.Set("ORB_CODEPAGE", c.codePage);
        EXPECT_EQ(String(IDS_LONG, c.buffer), c.expected) << c.codePage << " buffer " << c.buffer;
    }
    char untouched[4] = "abc";
    // A size of 0 leaves no room even for a NUL, so the answer is 0 and the buffer must stay as it
    // was.
    EXPECT_EQ(LoadStringA(library, IDS_HELLO, untouched, 0), 0);
    EXPECT_STREQ(untouched, "abc");
}

// Both the id and the answer 0 could leave old text behind, so the buffer starts as "stale" and
// must come back empty.
TEST_F(ResourceTest, MissingStringsGiveAnEmptyBuffer) {
    for (UINT id : {UINT{IDS_MISSING}, UINT{5000}}) {
        char buffer[16] = "stale";
        EXPECT_EQ(LoadStringA(library, id, buffer, sizeof buffer), 0) << id;
        EXPECT_STREQ(buffer, "") << id;
    }
}

TEST_F(ResourceTest, ExplicitLanguagesAreChosenFirst) {
    // Joins the first two bytes to a number, or gives -1 for a block too short to hold one.
    auto first = [](const Bytes& block) { return block.size() >= 2 ? block[0] | block[1] << 8 : -1; };
    // Block 1 starts with the length of string 0 (none), then string 1: "Hello" (5) or "こんにちは" (5).
    Bytes english = Read(MAKEINTRESOURCEA(1), RT_STRING, MAKELANGID(LANG_ENGLISH, 1));
    Bytes japanese = Read(MAKEINTRESOURCEA(1), RT_STRING, MAKELANGID(LANG_JAPANESE, 1));
    EXPECT_EQ(first(english), 0);
    EXPECT_NE(english, japanese);
    // Bytes 0 to 3 are the lengths of strings 0 and 1, so string 1 starts at byte 4, low byte
    // first.
    EXPECT_EQ(japanese[4], 0x53) << "U+3053";
    EXPECT_EQ(japanese[5], 0x30);
    // Sublanguage 0 has no exact match here and falls to the block of the same primary language.
    // The id is still nonzero, so Read takes the call with a language.
    EXPECT_EQ(Read(MAKEINTRESOURCEA(1), RT_STRING, MAKELANGID(LANG_JAPANESE, 0)), japanese) << "same primary";
}

TEST_F(ResourceTest, AcceleratorTablesGiveTheirEntries) {
    HACCEL table = LoadAcceleratorsA(library, MAKEINTRESOURCEA(IDA_MAIN));
    ASSERT_NE(table, nullptr);
    // Loading the same table again gives the same handle, not a second copy.
    EXPECT_EQ(LoadAcceleratorsA(library, MAKEINTRESOURCEA(IDA_MAIN)), table);
    // A null destination with count 0 asks for the number of entries; otherwise the answer is the
    // number copied, as the last copy with room for one shows.
    ASSERT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 3);
    ACCEL entries[3] = {};
    ASSERT_EQ(CopyAcceleratorTableA(table, entries, 3), 3);
    EXPECT_EQ(entries[0].fVirt, 0);
    EXPECT_EQ(entries[0].key, 3) << "^C is control-C";
    EXPECT_EQ(entries[0].cmd, IDM_COPY);
    EXPECT_EQ(entries[1].fVirt, FVIRTKEY);
    EXPECT_EQ(entries[1].key, 0x70) << "VK_F1";
    // Only the three flags remain: the end mark 0x80 in the stored entry doesn't show in ACCEL.
    EXPECT_EQ(entries[2].fVirt, FVIRTKEY | FCONTROL | FSHIFT);
    EXPECT_EQ(entries[2].key, 'A') << "a virtual key is the upper-case letter";
    EXPECT_EQ(CopyAcceleratorTableA(table, entries, 1), 1);
    EXPECT_EQ(DestroyAcceleratorTable(table), TRUE);
}

// Three levels of failure have their own error: no such type, no such name within a type that
// exists, and a module with no resources at all. GetLastError is read right after each failing
// call, before another can change it.
TEST_F(ResourceTest, FailuresNameWhatIsMissing) {
    EXPECT_EQ(FindResourceA(library, MAKEINTRESOURCEA(IDB_PICTURE), RT_MENU), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(FindResourceA(library, MAKEINTRESOURCEA(999), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadAcceleratorsA(library, MAKEINTRESOURCEA(999)), nullptr);

    HMODULE noResources = LoadLibraryA(ORB_TEST_EXPORTS_MODULE);
    ASSERT_NE(noResources, nullptr);
    EXPECT_EQ(FindResourceA(noResources, MAKEINTRESOURCEA(1), RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
    // A resource handle belongs to its module.
    HRSRC blob = FindResourceA(library, MAKEINTRESOURCEA(IDR_BLOB), RT_RCDATA);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(LoadResource(noResources, blob), nullptr);
    EXPECT_EQ(SizeofResource(noResources, blob), 0u);
    // Only the second module is released here; the blob belongs to the library, which TearDown
    // frees.
    FreeLibrary(noResources);
    char buffer[8] = "stale";
    EXPECT_EQ(LoadStringA(nullptr, IDS_HELLO, buffer, sizeof buffer), 0) << "the test program has no strings";
    EXPECT_STREQ(buffer, "");
}

} // namespace
} // namespace host
