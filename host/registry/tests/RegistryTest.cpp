// Tests of the registry: Windows answers, buffer rules, creation, default values, rights, read-only stores.
#include "host/registry/Registry.h"

#include "host/base/LastError.h"
#include "host/registry/UniqueKey.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace host {
namespace {

// Fixture for all tests below. Googletest builds a new object for each test, so every test gets
// its own root_ and starts on empty stores. The helpers wrap the registry calls with fixed
// arguments; those that return LONG leave the judging to the test, since many tests expect a
// refusal.
class Registry : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so a setting left behind would reach the next
    // test. The variables are unset even for tests that never set them, which also covers a test
    // that stopped early at an ASSERT.
    void TearDown() override {
        unsetenv("ORB_REGISTRY_READONLY");
        unsetenv("ORB_USERNAME");
        unsetenv("ORB_CODEPAGE");
    }

    // Asks for all rights unless told otherwise. That matters in the tests of rights, where the
    // requested access alone can decide between success and ERROR_ACCESS_DENIED.
    static LONG Create(HKEY parent, const char* path, HKEY* key, DWORD* disposition = nullptr,
                       REGSAM access = KEY_ALL_ACCESS) {
        return RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key,
                               disposition);
    }
    // Creates the key and lets go of its handle at once. A failing ASSERT leaves only this helper,
    // not the calling test, which runs on with the failure recorded.
    static void MakeKey(HKEY parent, const char* path) {
        UniqueKey key;
        ASSERT_EQ(Create(parent, path, key.put()), ERROR_SUCCESS) << path;
    }
    // The size includes the terminating NUL, so "laser" is stored as 6 bytes. Tests that need a
    // string without it call RegSetValueExA themselves.
    static LONG SetString(HKEY key, const char* name, const std::string& text) {
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
    }
    static LONG SetDword(HKEY key, const char* name, DWORD number) {
        return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    }
    // Any answer but ERROR_SUCCESS ends the loop, so a refused or deleted handle yields an empty
    // list just as a key without subkeys does.
    static std::vector<std::string> SubKeys(HKEY key) {
        std::vector<std::string> names;
        char name[256];
        for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i)
            names.emplace_back(name);
        return names;
    }
    // The call replaces the buffer size in chars with the length of the name it found. The size
    // must be set back for each round, or a longer name after a short one would end the list with
    // ERROR_MORE_DATA.
    static std::vector<std::string> ValueNames(HKEY key) {
        std::vector<std::string> names;
        char name[256];
        DWORD chars = sizeof name;
        for (DWORD i = 0;
             RegEnumValueA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
             ++i, chars = sizeof name)
            names.emplace_back(name);
        return names;
    }

    orbtest::TempRoot root_;
};

// A test name made of a case's label.
std::string CaseName(std::string label) {
    // Googletest accepts only letters, digits and underscores in a test name, so "empty: the key
    // again" becomes "empty__the_key_again". Labels must still differ after this change, because
    // names within a suite may not repeat. The cast keeps std::isalnum defined for negative chars.
    for (char& c : label)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return label;
}

// Opening paths: names without case, the separators, the limits, the predefined keys.
struct OpenCase {
    const char* label;
    HKEY root;
    const char* path;
    LONG expected;
};

// Googletest finds this overload by the argument's type and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.label;
}

// Adds the case parameter to the fixture, so the parameterized tests use the same helpers and the
// same fresh root.
class RegistryOpen : public Registry, public ::testing::WithParamInterface<OpenCase> {};

// Each case runs as a test of its own, so the two keys are made anew every time and no case
// depends on another. The second key exists for the case that reaches it through
// HKEY_CLASSES_ROOT.
TEST_P(RegistryOpen, AnswersAsWindowsDoes) {
    MakeKey(HKEY_LOCAL_MACHINE, "Software\\Orb\\Child");
    MakeKey(HKEY_LOCAL_MACHINE, "Software\\Classes\\.htm");
    const OpenCase& c = GetParam();
    UniqueKey key;
    EXPECT_EQ(RegOpenKeyExA(c.root, c.path, 0, KEY_READ, key.put()), c.expected) << c.label;
    // A handle must come back exactly when the open succeeds; a refused open leaves the pointer
    // null.
    EXPECT_EQ(key.get() != nullptr, c.expected == ERROR_SUCCESS) << c.label;
}

// One character over the limit. It lives at namespace scope because its case keeps only the
// pointer from c_str(), which must still be good when the test runs.
const std::string kLongName(MAX_KEY_NAME_LENGTH + 1, 'k');

INSTANTIATE_TEST_SUITE_P(
    Paths, RegistryOpen,
    ::testing::Values(
        OpenCase{"exact", HKEY_LOCAL_MACHINE, "Software\\Orb\\Child", ERROR_SUCCESS},
        OpenCase{"other case", HKEY_LOCAL_MACHINE, "SOFTWARE\\orb\\cHILD", ERROR_SUCCESS},
        OpenCase{"trailing separator", HKEY_LOCAL_MACHINE, "Software\\Orb\\", ERROR_SUCCESS},
        OpenCase{"empty: the key again", HKEY_LOCAL_MACHINE, "", ERROR_SUCCESS},
        OpenCase{"null: the key again", HKEY_LOCAL_MACHINE, nullptr, ERROR_SUCCESS},
        OpenCase{"missing", HKEY_LOCAL_MACHINE, "Software\\Missing", ERROR_FILE_NOT_FOUND},
        OpenCase{"missing below", HKEY_LOCAL_MACHINE, "Software\\Orb\\Child\\No", ERROR_FILE_NOT_FOUND},
        OpenCase{"leading separator", HKEY_LOCAL_MACHINE, "\\Software", ERROR_BAD_PATHNAME},
        OpenCase{"empty name inside", HKEY_LOCAL_MACHINE, "Software\\\\Orb", ERROR_BAD_PATHNAME},
        OpenCase{"name too long", HKEY_LOCAL_MACHINE, kLongName.c_str(), ERROR_INVALID_PARAMETER},
        OpenCase{"classes root is machine classes", HKEY_CLASSES_ROOT, ".HTM", ERROR_SUCCESS},
        OpenCase{"user is a store of its own", HKEY_CURRENT_USER, "Software\\Orb", ERROR_FILE_NOT_FOUND},
        OpenCase{"bogus handle", reinterpret_cast<HKEY>(0x7ff0), "Software", ERROR_INVALID_HANDLE}),
    [](const auto& info) { return CaseName(info.param.label); });

// Value buffers: size queries, ERROR_MORE_DATA with the size needed, data exactly as stored.
struct BufferCase {
    const char* label;
    DWORD type;
    // A std::string with an explicit length, because several cases hold NUL bytes in the middle or
    // at the end that a plain C string would cut off.
    std::string stored;
    int buffer; // bytes offered; -1: no buffer (a size query)
    LONG expected;
};

void PrintTo(const BufferCase& c, std::ostream* out) {
    *out << c.label;
}

class RegistryBuffer : public Registry, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(RegistryBuffer, FollowsTheBufferRules) {
    const BufferCase& c = GetParam();
    UniqueKey key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Orb", key.put()), ERROR_SUCCESS);
    // Writes the bytes as they are, with no terminator added, so each case decides for itself
    // whether a string ends in NUL.
    ASSERT_EQ(RegSetValueExA(key.get(), "v", 0, c.type, reinterpret_cast<const BYTE*>(c.stored.data()),
                             static_cast<DWORD>(c.stored.size())),
              ERROR_SUCCESS);
    // One byte more than is offered to the call, filled with 0xEE as a guard. For 5 offered bytes
    // the vector has 6, and buffer[5] shows any write past the end. With a size query the single
    // byte only keeps the vector non-empty.
    std::vector<BYTE> buffer(c.buffer < 0 ? 1 : c.buffer + 1, 0xEE);
    DWORD type = 0xDEAD;
    DWORD size = c.buffer < 0 ? 0 : static_cast<DWORD>(c.buffer);
    // The value was stored as "v" and is asked for as "V", so each case also checks that value
    // names ignore case.
    EXPECT_EQ(RegQueryValueExA(key.get(), "V", nullptr, &type, c.buffer < 0 ? nullptr : buffer.data(), &size),
              c.expected)
        << c.label;
    // Type and size must be answered even when the data does not fit: with 4 bytes offered for a
    // stored 5, size comes back as 5, which tells the caller what to allocate.
    EXPECT_EQ(type, c.type) << c.label;
    EXPECT_EQ(size, c.stored.size()) << c.label;
    if (c.expected == ERROR_SUCCESS && c.buffer >= 0) {
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + size), c.stored) << c.label;
        // This also shows that nothing is appended: "bare" without NUL answers 4 bytes, and
        // buffer[4] is still 0xEE although 10 bytes were offered.
        EXPECT_EQ(buffer[size], 0xEE) << c.label << ": wrote past the data";
    }
    if (c.expected == ERROR_MORE_DATA) {
        EXPECT_EQ(buffer[0], 0xEE) << c.label << ": touched the buffer";
    }
}

// A null buffer asks for the size and succeeds, while a real buffer of 0 bytes is one that is too
// small and answers ERROR_MORE_DATA. Only an empty value fits into 0 bytes, as the last case
// shows.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryBuffer,
    ::testing::Values(
        BufferCase{"size query", REG_SZ, std::string("text\0", 5), -1, ERROR_SUCCESS},
        BufferCase{"fits exactly", REG_SZ, std::string("text\0", 5), 5, ERROR_SUCCESS},
        BufferCase{"one byte short", REG_SZ, std::string("text\0", 5), 4, ERROR_MORE_DATA},
        BufferCase{"zero buffer", REG_SZ, std::string("text\0", 5), 0, ERROR_MORE_DATA},
        BufferCase{"string stored without NUL", REG_SZ, "bare", 10, ERROR_SUCCESS},
        BufferCase{"expand string", REG_EXPAND_SZ, std::string("%WINDIR%\0", 9), 20, ERROR_SUCCESS},
        BufferCase{"multi string", REG_MULTI_SZ, std::string("a\0bc\0\0", 6), 6, ERROR_SUCCESS},
        BufferCase{"dword", REG_DWORD, std::string("\x1f\0\0\0", 4), 4, ERROR_SUCCESS},
        BufferCase{"dword short", REG_DWORD, std::string("\x1f\0\0\0", 4), 3, ERROR_MORE_DATA},
        BufferCase{"binary with zeros", REG_BINARY, std::string("\0\x01\0\xff", 4), 8, ERROR_SUCCESS},
        BufferCase{"none, empty", REG_NONE, std::string(), 0, ERROR_SUCCESS}),
    [](const auto& info) { return CaseName(info.param.label); });

// The second create differs from the first only in case. It has to find the same key, which the
// value written through one handle and read through the other confirms.
TEST_F(Registry, CreateTellsNewFromExistingAndKeepsTheCaseAsCreated) {
    UniqueKey first, second, parent;
    DWORD disposition = 0;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "Software\\Norva\\MixedCase", first.put(), &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\NORVA\\MIXEDCASE", second.put(), &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(SetDword(first.get(), "n", 7), ERROR_SUCCESS);
    DWORD number = 0, size = sizeof number;
    EXPECT_EQ(RegQueryValueExA(second.get(), "N", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(number, 7u);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\norva", 0, KEY_READ, parent.put()), ERROR_SUCCESS);
    // One name, spelled as at the first create: the later upper-case path neither adds a key nor
    // renames the old one.
    EXPECT_EQ(SubKeys(parent.get()), std::vector<std::string>{"MixedCase"});
}

TEST_F(Registry, EmptySubkeyOpensTheSameKeyAgain) {
    UniqueKey key, again, created;
    DWORD disposition = 0;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Orb", key.put()), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyA(key.get(), "", again.put()), ERROR_SUCCESS);
    ASSERT_EQ(Create(key.get(), nullptr, created.put(), &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Opening a key again gives a second handle, not the same number, so each has to be closed on
    // its own.
    EXPECT_NE(again.get(), key.get());
    ASSERT_EQ(SetString(again.get(), "x", "1"), ERROR_SUCCESS);
    char text[8];
    DWORD size = sizeof text;
    // The value was written through the second handle and is read through the third, so all of
    // them stand for one key.
    EXPECT_EQ(RegQueryValueExA(created.get(), "x", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
}

TEST_F(Registry, DefaultValueIsTheEmptyOrNullName) {
    UniqueKey key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Orb", key.put()), ERROR_SUCCESS);
    // Written under the null name and read back under the empty one, then deleted the same way
    // round: both spellings must reach a single value.
    ASSERT_EQ(SetString(key.get(), nullptr, "default"), ERROR_SUCCESS);
    char text[16];
    DWORD size = sizeof text;
    ASSERT_EQ(RegQueryValueExA(key.get(), "", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, "default");
    EXPECT_EQ(RegDeleteValueA(key.get(), ""), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key.get(), nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // Deleting is not silent about a missing value; the second delete answers
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegDeleteValueA(key.get(), nullptr), ERROR_FILE_NOT_FOUND);
}

// Rights are fixed when a handle is opened and checked at each use. Two handles to the same key,
// one for reading and one for setting values, therefore get opposite answers to the same calls.
TEST_F(Registry, RightsOfTheHandleDecideWhatItMayDo) {
    MakeKey(HKEY_LOCAL_MACHINE, "Software\\Orb\\Existing");
    UniqueKey reader, writer, sub, existing;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Orb", 0, KEY_READ, reader.put()), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(reader.get(), "n", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(reader.get(), "n"), ERROR_ACCESS_DENIED);
    // The parent handle decides here: it was opened with KEY_READ, which does not include the
    // right to create subkeys.
    EXPECT_EQ(Create(reader.get(), "New", sub.put()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(sub.get(), nullptr);
    DWORD disposition = 0;
    // With a key that already exists, the create call only opens it, so a parent opened for
    // reading is enough.
    EXPECT_EQ(Create(reader.get(), "Existing", existing.put(), &disposition, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Orb", 0, KEY_SET_VALUE, writer.put()),
              ERROR_SUCCESS);
    EXPECT_EQ(SetDword(writer.get(), "n", 1), ERROR_SUCCESS);
    DWORD size = 0;
    // KEY_SET_VALUE allows writing and nothing else, so even a size query and an enumeration
    // through this handle are refused.
    EXPECT_EQ(RegQueryValueExA(writer.get(), "n", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    char name[16];
    EXPECT_EQ(RegEnumKeyA(writer.get(), 0, name, sizeof name), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegQueryValueExA(reader.get(), "n", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
}

TEST_F(Registry, ReadOnlySettingDeniesEveryWriteToThatStore) {
    MakeKey(HKEY_LOCAL_MACHINE, "Software\\Orb");
    // The setting comes after MakeKey, which still has to write. It must therefore take effect on
    // a store this process has already used.
    setenv("ORB_REGISTRY_READONLY", "machine", 1);
    UniqueKey read, denied, user;
    DWORD disposition = 0;
    // A create call that finds its key and asks only for KEY_READ needs no write, so it succeeds
    // on a read-only store.
    EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, "Software\\Orb", read.put(), &disposition, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Here the key exists too, but the default access of the helper asks for write rights, and
    // those are refused at the open.
    EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, "Software\\Orb", denied.put()), ERROR_ACCESS_DENIED);
    // Reading rights alone do not help when the key is missing, because making it would be a
    // write.
    EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, "Software\\New", denied.put(), nullptr, KEY_READ),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Orb", 0, KEY_WRITE, denied.put()),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, "n", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Orb"), ERROR_ACCESS_DENIED);
    UniqueKey maximum;
    // RegOpenKeyA takes no access argument, so the caller never asked for a right that could be
    // refused. The open succeeds and the denial comes at the write.
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Orb", maximum.put()), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(maximum.get(), "n", 1), ERROR_ACCESS_DENIED);
    // The user's own store stays writable.
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Orb", user.put()), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(user.get(), "n", 1), ERROR_SUCCESS);
}

TEST_F(Registry, DatabaseFileWithoutWriteRightIsReadOnly) {
    // File mode bits do not hold root back, so the write the test expects to be refused could
    // succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    UniqueKey key;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "Software\\Orb", key.put()), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key.get(), "n", 5), ERROR_SUCCESS);
    // release() gives the handle up to this call, so the result of the close can be checked here.
    ASSERT_EQ(RegCloseKey(key.release()), ERROR_SUCCESS);
    // Flushed before the mode changes, while the database file may still be written.
    ASSERT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    const std::string file = root_.path() + "/registry/machine.db";
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    UniqueKey read, write;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Orb", 0, KEY_READ, read.put()), ERROR_SUCCESS);
    DWORD number = 0, size = sizeof number;
    EXPECT_EQ(RegQueryValueExA(read.get(), "n", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(number, 5u);
    // Reading goes on as before, but asking for write rights is refused at the open, with the same
    // code as under the read-only setting.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Orb", 0, KEY_ALL_ACCESS, write.put()),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, "n", 1), ERROR_ACCESS_DENIED);
}

// RegGetValueA reads a subkey's value by type and always ends a string with its terminator.
TEST_F(Registry, GetValueChecksTheTypeAndTerminatesStrings) {
    UniqueKey key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Orb\\Get", key.put()), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key.get(), "Text", "laser"), ERROR_SUCCESS);
    // Three bytes with no NUL, the value that shows whether a terminator is added on reading.
    ASSERT_EQ(RegSetValueExA(key.get(), "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3),
              ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key.get(), "Number", 7), ERROR_SUCCESS);
    // One call and its expected answer. text and size are compared only when result is
    // ERROR_SUCCESS, so failing cases leave them empty.
    struct Case {
        const char* subkey;
        const char* value;
        DWORD flags;
        LONG result;
        const char* text; // for a string
        DWORD size;       // the size answered
    } cases[] = {
        {"Software\\Orb\\Get", "Text", RRF_RT_REG_SZ, ERROR_SUCCESS, "laser", 6},
        {"Software\\Orb\\Get", "Bare", RRF_RT_REG_SZ, ERROR_SUCCESS, "abc", 4},
        {"Software\\Orb\\Get", "Number", RRF_RT_REG_SZ, ERROR_UNSUPPORTED_TYPE, nullptr, 0},
        {"Software\\Orb\\Get", "Number", RRF_RT_REG_DWORD, ERROR_SUCCESS, nullptr, 4},
        {"Software\\Orb\\Get", "Text", RRF_RT_ANY, ERROR_SUCCESS, "laser", 6},
        {"Software\\Orb\\Get", "Missing", RRF_RT_REG_SZ, ERROR_FILE_NOT_FOUND, nullptr, 0},
        {"Software\\Orb\\Nowhere", "Text", RRF_RT_REG_SZ, ERROR_FILE_NOT_FOUND, nullptr, 0},
        {"Software\\Orb\\Get", "Text", 0, ERROR_INVALID_PARAMETER, nullptr, 0},
        {"Software\\Orb\\Get", "Text", RRF_RT_REG_SZ | 0x00010000, ERROR_INVALID_PARAMETER, nullptr, 0},
    };
    // The flags name the types the caller accepts: another type answers ERROR_UNSUPPORTED_TYPE,
    // and flags that name no type at all are refused as a bad parameter before the value counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.subkey) + " " + c.value + " " + std::to_string(c.flags));
        char data[16];
        // Filled with 'x' so that a missing terminator shows: "Bare" would then read as
        // "abcxxx..." and not as "abc".
        std::memset(data, 'x', sizeof data);
        DWORD size = sizeof data, type = 99;
        ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, c.subkey, c.value, c.flags, &type, data, &size), c.result);
        if (c.result != ERROR_SUCCESS)
            continue;
        // The size counts the added terminator: the 3 stored bytes of "Bare" answer 4, while
        // "Text", stored with its NUL, stays at 6.
        EXPECT_EQ(size, c.size);
        if (c.text != nullptr) {
            EXPECT_STREQ(data, c.text);
        }
    }
    // The key itself with no subkey; a buffer one byte short of the added terminator.
    char small[3];
    DWORD size = sizeof small;
    // The stored 3 bytes would fit, but the terminator makes 4, so the call answers
    // ERROR_MORE_DATA and the size that is needed.
    EXPECT_EQ(RegGetValueA(key.get(), nullptr, "Bare", RRF_RT_REG_SZ, nullptr, small, &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    size = 0;
    // With a null buffer the call is a size query, and the empty subkey means the key itself, like
    // the null one above.
    EXPECT_EQ(RegGetValueA(key.get(), "", "Text", RRF_RT_REG_SZ, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
}

TEST_F(Registry, DeleteKeyRefusesSubkeysAndLeavesOpenHandlesDeleted) {
    MakeKey(HKEY_LOCAL_MACHINE, "Software\\Orb\\Child");
    UniqueKey orb, child;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Orb", 0, KEY_ALL_ACCESS, orb.put()),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(orb.get(), "Child", 0, KEY_ALL_ACCESS, child.put()), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(child.get(), "n", 1), ERROR_SUCCESS);
    // Orb still has a subkey, so it is refused although the path is right and the store may be
    // written.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Orb"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(orb.get(), "Missing"), ERROR_FILE_NOT_FOUND);
    // A null subkey is a bad parameter for a delete, unlike for an open or a create, where it
    // means the key itself.
    EXPECT_EQ(RegDeleteKeyA(orb.get(), nullptr), ERROR_INVALID_PARAMETER);
    // Deleted through its parent while child is still open. That handle stays usable as a number,
    // but each call through it below has to answer ERROR_KEY_DELETED.
    ASSERT_EQ(RegDeleteKeyA(orb.get(), "CHILD"), ERROR_SUCCESS);

    DWORD size = 0;
    char name[16];
    UniqueKey below;
    EXPECT_EQ(RegQueryValueExA(child.get(), "n", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetDword(child.get(), "n", 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumValueA(child.get(), 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(Create(child.get(), "Below", below.put()), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryInfoKeyA(child.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_KEY_DELETED);

    // A key made again under the same name is a new key: it has no values, the old handle stays deleted.
    UniqueKey again;
    DWORD disposition = 0;
    ASSERT_EQ(Create(orb.get(), "Child", again.put(), &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // Only the name is shared with the deleted key. The old value "n" does not come back, and the
    // old handle does not attach itself to the new key.
    EXPECT_EQ(RegQueryValueExA(again.get(), "n", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(child.get(), "n", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    // An empty path names the predefined key itself, which cannot be deleted.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, SubkeysEnumerateInNameOrderWithoutCase) {
    UniqueKey parent;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Orb", parent.put()), ERROR_SUCCESS);
    // Made out of order and in mixed case, so neither the order of creation nor a plain comparison
    // of bytes gives the expected list.
    for (const char* name : {"b", "_x", "C", "B2", "a"})
        MakeKey(parent.get(), name);
    // Upper-cased order, as Windows sorts: '_' comes after the letters.
    EXPECT_EQ(SubKeys(parent.get()), (std::vector<std::string>{"a", "b", "B2", "C", "_x"}));
    char name[8];
    // Five subkeys have the indexes 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(RegEnumKeyA(parent.get(), 5, name, sizeof name), ERROR_NO_MORE_ITEMS);
}

// Values, unlike subkeys, are not sorted by name. Writing to an existing value keeps its position
// even when its type changes, while deleting and setting it again moves it to the end.
TEST_F(Registry, ValuesEnumerateInCreationOrder) {
    UniqueKey key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Orb", key.put()), ERROR_SUCCESS);
    for (const char* name : {"zeta", "alpha", "Mid"})
        ASSERT_EQ(SetDword(key.get(), name, 1), ERROR_SUCCESS);
    ASSERT_EQ(SetString(key.get(), "ZETA", "changed"), ERROR_SUCCESS); // keeps its place and its name
    EXPECT_EQ(ValueNames(key.get()), (std::vector<std::string>{"zeta", "alpha", "Mid"}));
    ASSERT_EQ(RegDeleteValueA(key.get(), "alpha"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key.get(), "alpha", 2), ERROR_SUCCESS); // a new value goes last
    EXPECT_EQ(ValueNames(key.get()), (std::vector<std::string>{"zeta", "Mid", "alpha"}));

    char name[8];
    char data[4];
    DWORD chars = sizeof name, size = sizeof data, type = 0;
    // The name fits into its 8 chars but the 8 bytes of data do not fit into 4. Type and size are
    // answered all the same, so the caller can try again with a larger buffer.
    EXPECT_EQ(RegEnumValueA(key.get(), 0, name, &chars, nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 8u); // "changed" and its NUL
    chars = 4;           // "zeta" needs five with the NUL
    EXPECT_EQ(RegEnumValueA(key.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    chars = 5;
    EXPECT_EQ(RegEnumValueA(key.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // The count goes in with the NUL and comes out without it: 5 offered, 4 answered for "zeta".
    EXPECT_EQ(chars, 4u);
    EXPECT_EQ(RegEnumValueA(key.get(), 3, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, EnumKeyNameBufferCountsTheTerminatingNul) {
    UniqueKey parent;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Orb", parent.put()), ERROR_SUCCESS);
    MakeKey(parent.get(), "Printer");
    char name[16];
    // "Printer" has 7 letters, so 7 chars leave no room for the NUL and 8 are just enough.
    DWORD chars = 7;
    EXPECT_EQ(RegEnumKeyExA(parent.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    chars = 8;
    FILETIME written{};
    EXPECT_EQ(RegEnumKeyExA(parent.get(), 0, name, &chars, nullptr, nullptr, nullptr, &written),
              ERROR_SUCCESS);
    EXPECT_EQ(chars, 7u);
    EXPECT_STREQ(name, "Printer");
    // A FILETIME counts steps of 100 nanoseconds from the year 1601, so any present-day time has a
    // high half other than 0. The struct starts zeroed, so the call must have filled it.
    EXPECT_NE(written.dwHighDateTime, 0u);
}

TEST_F(Registry, QueryInfoKeyCountsAndMeasures) {
    UniqueKey key;
    // Called directly because the Create helper passes no class. The cast is needed since the
    // parameter is a non-const LPSTR.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orb", 0, const_cast<LPSTR>("OrbClass"),
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    MakeKey(key.get(), "ab");
    MakeKey(key.get(), "abcdef");
    ASSERT_EQ(SetString(key.get(), "name", "0123456789"), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key.get(), "longer name", 3), ERROR_SUCCESS);
    char keyClass[16];
    // maxClass starts at 9 and not at 0, because 0 is the expected answer and an untouched
    // variable would otherwise pass.
    DWORD classChars = sizeof keyClass, subKeys = 0, maxSubKey = 0, maxClass = 9, values = 0,
          maxValueName = 0, maxValue = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key.get(), keyClass, &classChars, nullptr, &subKeys, &maxSubKey, &maxClass,
                               &values, &maxValueName, &maxValue, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(keyClass, "OrbClass");
    EXPECT_EQ(classChars, 8u);
    EXPECT_EQ(subKeys, 2u);
    // Lengths of names leave out the NUL: "abcdef" gives 6, and "OrbClass" above gives 8.
    EXPECT_EQ(maxSubKey, 6u);
    EXPECT_EQ(maxClass, 0u);
    EXPECT_EQ(values, 2u);
    // The two elevens have different sources: the 11 letters of "longer name", and the 10 digits
    // of the string value plus its stored NUL.
    EXPECT_EQ(maxValueName, 11u);
    EXPECT_EQ(maxValue, 11u);
}

TEST_F(Registry, ClosedAndBogusHandlesAreInvalid) {
    // A raw HKEY, because the test closes it itself and then goes on using the dead number.
    HKEY key = nullptr;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Orb", &key), ERROR_SUCCESS);
    // A handle is a number from a table, not an address.
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(key) % 4, 0u);
    // The predefined keys start at 0x80000000, so a handle below that can never be taken for one
    // of them.
    EXPECT_LT(reinterpret_cast<UINT_PTR>(key), 0x80000000u);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetDword(key, "x", 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    // Predefined keys are not opened by the caller; closing one succeeds.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(Registry, EachUserHasAStoreOfItsOwn) {
    setenv("ORB_USERNAME", "Alice", 1);
    // A value no call here would set by itself, so that any change of the last error during the
    // write shows.
    SetLastError(1234);
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, "who", "alice"), ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), 1234u) << "registry functions answer their code and leave the last error";
    // A user name may hold characters that mean something in a path. The slash must be encoded in
    // the file name, as %2F below, so that the store stays in the registry directory.
    setenv("ORB_USERNAME", "../bob", 1);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "who", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(SetString(HKEY_CURRENT_USER, "who", "bob"), ERROR_SUCCESS);
    setenv("ORB_USERNAME", "ALICE", 1); // user names ignore case
    char text[16];
    size = sizeof text;
    // Spelled in capitals, the name must lead back to the first user's store and find "alice", not
    // the value just written for the other user.
    ASSERT_EQ(
        RegQueryValueExA(HKEY_CURRENT_USER, "who", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
        ERROR_SUCCESS);
    EXPECT_STREQ(text, "alice");
    // The file name carries the user name in lower case, which is how "Alice" and "ALICE" come to
    // share one file.
    EXPECT_TRUE(std::filesystem::exists(root_.path() + "/registry/user-alice.db"));
    EXPECT_TRUE(std::filesystem::exists(root_.path() + "/registry/user-..%2Fbob.db"));
}

TEST_F(Registry, DoubleByteNamesCompareByCharacter) {
    setenv("ORB_CODEPAGE", "932", 1);
    UniqueKey parent;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Orb", parent.put()), ERROR_SUCCESS);
    // Two characters whose second bytes are 'A' and 'a' are different names; 0x5C as a second byte
    // does not separate keys.
    DWORD disposition = 0;
    UniqueKey upper, lower, table;
    ASSERT_EQ(Create(parent.get(), "\x83\x41", upper.put(), &disposition), ERROR_SUCCESS);
    // Folding byte by byte would turn 0x61, an 'a', into 0x41 and find the key made just before.
    // REG_CREATED_NEW_KEY shows that the second byte was left alone.
    ASSERT_EQ(Create(parent.get(), "\x83\x61", lower.put(), &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // Split at the 0x5C byte, this path would name a key "\x95" with a trailing separator; here
    // both bytes are one character.
    ASSERT_EQ(Create(parent.get(), "\x95\x5C", table.put()), ERROR_SUCCESS);
    EXPECT_EQ(SubKeys(parent.get()).size(), 3u);
}

} // namespace
} // namespace host
