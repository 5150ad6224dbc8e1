// The .reg text form: key addresses, value texts, export and import round trips.
#include "tools/orbreg/KeyAddress.h"
#include "tools/orbreg/KeyTree.h"
#include "tools/orbreg/RegImport.h"

#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orbreg {
namespace {

using namespace host;

// The bytes of a literal, embedded NULs included, without the terminator the compiler adds.
template <size_t N>
std::string B(const char (&text)[N]) {
    // N counts the compiler's terminator: for "a\0b\0\0" it is 6, and 5 bytes are kept. Building
    // the string from the pointer alone would stop at the first NUL and keep only "a".
    return std::string(text, N - 1);
}

// Puts the header in front itself, since ExportKeyTree only appends sections; the result can go
// straight into ImportRegText.
std::string Export(const char* key) {
    KeyAddress address;
    EXPECT_TRUE(ParseKeyAddress(key, address)) << key;
    std::string text = "REGEDIT4\n\n";
    EXPECT_EQ(ExportKeyTree(address, text), ERROR_SUCCESS) << key;
    return text;
}

// Works below HKEY_LOCAL_MACHINE and creates the key when missing. The bytes are stored as given,
// without an added NUL and without matching them to the type, so a proper string needs its own \0
// and the tests can also store odd data. A null name means the default value.
void Set(const char* path, const char* name, DWORD type, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The value's type and bytes, or "missing".
std::string Stored(const char* path, const char* name) {
    // The type comes first, as a decimal number: "1:" is REG_SZ, "3:" REG_BINARY, "4:" REG_DWORD,
    // "7:" REG_MULTI_SZ. A key that cannot be opened gives "no key", which tells a deleted key
    // from a deleted value.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "no key";
    DWORD type = 0, size = 0;
    std::string data;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        data.resize(size);
        result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::to_string(type) + ":" + data : "missing";
}

// The values are expected in the order they were set, and the subkey's section after those of its
// parent.
TEST(RegText, ExportWritesTheRegedit4Notation) {
    orbtest::TempRoot root;
    Set("Software\\Orb", nullptr, REG_SZ, B("default\0"));
    Set("Software\\Orb", "Path", REG_SZ, B("C:\\ORB3 \"x\"\0"));
    // The lowest byte comes first in the stored data, so 1f 00 00 00 must show as 0000001f.
    Set("Software\\Orb", "log", REG_DWORD, B("\x1f\0\0\0"));
    Set("Software\\Orb", "bin", REG_BINARY, B("\x01\xff"));
    Set("Software\\Orb", "multi", REG_MULTI_SZ, B("a\0b\0\0"));
    Set("Software\\Orb", "expand", REG_EXPAND_SZ, B("%A%\0"));
    // These two bytes have no NUL. Written as "ab" they would come back from an import with one
    // added, so the exact bytes have to appear as hex(1):.
    Set("Software\\Orb", "bare", REG_SZ, "ab");
    Set("Software\\Orb", "empty", REG_NONE, "");
    Set("Software\\Orb\\Sub", "n", REG_DWORD, B("\0\0\0\x80"));
    EXPECT_EQ(Export("HKLM\\Software\\Orb"), "REGEDIT4\n"
                                             "\n"
                                             "[HKEY_LOCAL_MACHINE\\Software\\Orb]\n"
                                             "@=\"default\"\n"
                                             "\"Path\"=\"C:\\\\ORB3 \\\"x\\\"\"\n"
                                             "\"log\"=dword:0000001f\n"
                                             "\"bin\"=hex:01,ff\n"
                                             "\"multi\"=hex(7):61,00,62,00,00\n"
                                             "\"expand\"=hex(2):25,41,25,00\n"
                                             "\"bare\"=hex(1):61,62\n"
                                             "\"empty\"=hex(0):\n"
                                             "\n"
                                             "[HKEY_LOCAL_MACHINE\\Software\\Orb\\Sub]\n"
                                             "\"n\"=dword:80000000\n"
                                             "\n");
}

// Uses data that the plain notation cannot carry, to see that nothing is lost on the way through
// the text.
TEST(RegText, ExportAndImportGiveBackTheSameRegistry) {
    std::string exported;
    {
        // The block ends this registry before the fresh one begins, so the import has nothing but
        // the text to work from.
        orbtest::TempRoot root;
        Set("Software\\Norva\\ORB3", "log", REG_DWORD, B("\x07\0\0\0"));
        Set("Software\\Norva\\ORB3", "line breaks", REG_SZ, B("a\r\nb\0"));
        // Two bytes are too few for dword:, so this must travel as a hex list that keeps both the
        // type and the length.
        Set("Software\\Norva\\ORB3", "short dword", REG_DWORD, B("\x01\x02"));
        Set("Software\\Norva\\ORB3", "quote\"back\\slash", REG_SZ, B("\\\\server\\\"\0"));
        // 300 bytes take about 900 characters as a hex list, far beyond one line, which forces the
        // wrapping checked below.
        Set("Software\\Norva\\ORB3\\Driver\\NORVA Page", "big", REG_BINARY, std::string(300, '\xA5'));
        // A type number without a name of its own; it has to survive in the brackets of hex(N):.
        Set("Software\\Norva\\ORB3\\Driver\\NORVA Page", "odd type", 0x20000, "xyz");
        Set("Software\\Norva\\ORB3\\Profile", "Model", REG_SZ, B("C:\\a.ini\0"));
        Set("Software\\Classes\\.htm", nullptr, REG_SZ, B("htmlfile\0"));
        exported = Export("HKEY_LOCAL_MACHINE");
    }
    EXPECT_NE(exported.find(",\\\n  a5,"), std::string::npos) << "long hex lists wrap";
    orbtest::TempRoot fresh;
    std::string error;
    ASSERT_TRUE(ImportRegText(exported, error)) << error;
    EXPECT_EQ(Export("HKEY_LOCAL_MACHINE"), exported);
    // Equal texts alone would not show a fault that export makes the same way both times, so two
    // values are also compared byte by byte.
    EXPECT_EQ(Stored("Software\\Norva\\ORB3\\Driver\\NORVA Page", "big"), "3:" + std::string(300, '\xA5'));
    EXPECT_EQ(Stored("Software\\Norva\\ORB3", "line breaks"), B("1:a\r\nb\0"));
}

// One file and the single value to look at after its import. expected is a std::string because its
// bytes contain NULs, where a plain C string would end.
struct ImportCase {
    const char* label;
    const char* text;
    const char* path; // the value looked at afterwards
    const char* name;
    std::string expected; // type:bytes, "missing" or "no key"
};

TEST(RegText, ImportReadsEveryFormOfTheFile) {
    // Imported before each case, so that the rows which delete have a tree and a value to work on,
    // and the untouched value in Keep can be checked.
    const char* seed =
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\S\\Old\\Deep]\n\"v\"=\"1\"\n[HKLM\\S\\Keep]\n\"v\"=\"1\"\n";
    // In the Version 5.00 rows each pair of bytes is one UTF-16 unit:
    // 61,00,00,00,62,00,00,00,00,00 is a, NUL, b, NUL, NUL and is stored as five bytes. The same
    // type under REGEDIT4 is already bytes and is taken as it stands.
    const ImportCase cases[] = {
        {"string", "REGEDIT4\n[HKLM\\S\\K]\n\"a\"=\"x\\\\y\"\n", "S\\K", "a", B("1:x\\y\0")},
        {"default value", "REGEDIT4\n[HKLM\\S\\K]\n@=\"d\"\n", "S\\K", "", B("1:d\0")},
        {"dword", "REGEDIT4\n[HKLM\\S\\K]\n\"n\"=dword:0000001F\n", "S\\K", "n", B("4:\x1f\0\0\0")},
        {"continued hex", "REGEDIT4\n[HKLM\\S\\K]\n\"b\"=hex:01,02,\\\n   03\n", "S\\K", "b",
         "3:\x01\x02\x03"},
        {"CRLF and comments", "REGEDIT4\r\n; note\r\n\r\n[HKLM\\S\\K]\r\n\"a\"=\"x\"\r\n", "S\\K", "a",
         B("1:x\0")},
        {"version 5 multi-sz is UTF-16",
         "Windows Registry Editor Version 5.00\n[HKLM\\S\\K]\n"
         "\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\n",
         "S\\K", "m", B("7:a\0b\0\0")},
        {"version 5 expand-sz in the code page",
         "Windows Registry Editor Version 5.00\n[HKLM\\S\\K]\n"
         "\"e\"=hex(2):e9,00,00,00\n",
         "S\\K", "e", B("2:\xe9\0")},
        {"version 4 multi-sz is bytes", "REGEDIT4\n[HKLM\\S\\K]\n\"m\"=hex(7):61,00,62,00,00\n", "S\\K", "m",
         B("7:a\0b\0\0")},
        {"delete a key tree", "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\S\\Old]\n", "S\\Old\\Deep", "v", "no key"},
        {"delete a value", "REGEDIT4\n[HKLM\\S\\Keep]\n\"v\"=-\n", "S\\Keep", "v", "missing"},
        {"deleting the missing is no fault", "REGEDIT4\n[-HKLM\\S\\None]\n[HKLM\\S\\Keep]\n\"zz\"=-\n",
         "S\\Keep", "v", B("1:1\0")},
        {"UTF-8 mark", "\xEF\xBB\xBFREGEDIT4\n[HKLM\\S\\K]\n\"a\"=\"x\"\n", "S\\K", "a", B("1:x\0")},
    };
    // The expected byte e9 for the UTF-16 unit e9,00 holds in this code page; another one could
    // store the character differently.
    setenv("ORB_CODEPAGE", "1252", 1);
    for (const auto& c : cases) {
        // A new registry for each row, so no case sees what an earlier one left.
        orbtest::TempRoot root;
        std::string error;
        ASSERT_TRUE(ImportRegText(seed, error)) << error;
        EXPECT_TRUE(ImportRegText(c.text, error)) << c.label << ": " << error;
        EXPECT_EQ(Stored(c.path, c.name), c.expected) << c.label;
    }
    unsetenv("ORB_CODEPAGE");
}

TEST(RegText, ImportNamesTheLineOfItsFault) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"[HKLM\\S]\n", "line 1: not a registry file (no REGEDIT4 header)"},
        {"", "line 1: not a registry file (no REGEDIT4 header)"},
        {"REGEDIT4\n\"a\"=\"x\"\n", "line 2: value outside of a [key]"},
        {"REGEDIT4\n[HKLM\\S]\n\"b\"=hex:01,zz\n", "line 3: bad hex byte list"},
        {"REGEDIT4\n[HKLM\\S]\n\"b\"=dword:123456789\n", "line 3: dword: needs one to eight hex digits"},
        {"REGEDIT4\n[HKLM\\S]\n\"a\"=\"open\n", "line 3: string without its closing quote"},
        {"REGEDIT4\n\n[HKEY_NOWHERE\\S]\n", "line 3: HKEY_NOWHERE\\S: unknown root key"},
        {"REGEDIT4\n[HKLM\\S]\nplain words\n", "line 3: neither a [key] nor a value"},
        {"\xFF\xFER\0E\0", "line 1: UTF-16 text; save the file in the system code page"},
    };
    for (const auto& c : cases) {
        orbtest::TempRoot root;
        std::string error;
        EXPECT_FALSE(ImportRegText(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(RegText, DoubleByteTextKeepsItsBackslashBytes) {
    orbtest::TempRoot root;
    setenv("ORB_CODEPAGE", "932", 1);
    // 0x95 0x5C is one character; its second byte is no escape and no key separator.
    const std::string text = "REGEDIT4\n[HKLM\\S\\\x95\\]\n\"\x95\\\"=\"\x95\\\"\n";
    std::string error;
    ASSERT_TRUE(ImportRegText(text, error)) << error;
    // The path has one separator, the backslash after S; the last 5C belongs to the character.
    EXPECT_EQ(Stored("S\\\x95\\", "\x95\\"), B("1:\x95\\\0"));
    // Export must not double the 5C either, or the text would no longer match the one imported.
    EXPECT_EQ(Export("HKLM\\S\\\x95\\"),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\S\\\x95\\]\n\"\x95\\\"=\"\x95\\\"\n\n");
    // The variable belongs to the whole process, and tests that run later expect it unset.
    unsetenv("ORB_CODEPAGE");
}

} // namespace
} // namespace orbreg
