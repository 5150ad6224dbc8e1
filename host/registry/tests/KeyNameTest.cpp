// Tests of key names: paths split into names, letters of the code page folded.
#include "host/registry/KeyName.h"

#include "host/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace host::registry {
namespace {

struct SplitCase {
    const char* codePage;
    const char* path;
    LONG expected;
    std::vector<std::string> names;
};

TEST(KeyName, SplitsPathsIntoNames) {
    const std::string tooLong(MAX_KEY_NAME_LENGTH + 1, 'n');
    const std::string longest(MAX_KEY_NAME_LENGTH, 'n');
    const SplitCase cases[] = {
        {"1252", "Software\\Norva\\ORB3", ERROR_SUCCESS, {"Software", "Norva", "ORB3"}},
        {"1252", "One", ERROR_SUCCESS, {"One"}},
        {"1252", "Trailing\\", ERROR_SUCCESS, {"Trailing"}},
        {"1252", "", ERROR_SUCCESS, {}},
        {"1252", "\\Leading", ERROR_BAD_PATHNAME, {}},
        {"1252", "a\\\\b", ERROR_BAD_PATHNAME, {}},
        {"1252", "with space\\x.y", ERROR_SUCCESS, {"with space", "x.y"}},
        {"1252", tooLong.c_str(), ERROR_INVALID_PARAMETER, {}},
        {"1252", longest.c_str(), ERROR_SUCCESS, {longest}},
        // In 1252 0x95 is a character of its own and the backslash after it separates.
        {"1252", "\x95\\x", ERROR_SUCCESS, {"\x95", "x"}},
        // In 932 the backslash byte after a lead byte is half of the character.
        {"932", "\x95\\x", ERROR_SUCCESS, {"\x95\\x"}},
        {"932", "\x83\x41\\\x95\\", ERROR_SUCCESS, {"\x83\x41", "\x95\\"}},
        {"932", "ab\x95", ERROR_INVALID_PARAMETER, {}},
        {"1252", "ab\x95", ERROR_SUCCESS, {"ab\x95"}},
    };
    for (const auto& c : cases) {
        setenv("ORB_CODEPAGE", c.codePage, 1);
        std::vector<std::string> names;
        EXPECT_EQ(SplitKeyPath(c.path, names), c.expected) << c.path;
        if (c.expected == ERROR_SUCCESS) {
            EXPECT_EQ(names, c.names) << c.path;
        }
    }
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(SplitKeyPath(nullptr, names), ERROR_SUCCESS);
    EXPECT_TRUE(names.empty());
    unsetenv("ORB_CODEPAGE");
}

TEST(KeyName, FoldsLettersOfTheCodePage) {
    const struct {
        const char* codePage;
        std::string name;
        std::string folded;
    } cases[] = {
        {"1252", "Software_x", "SOFTWARE_X"},
        {"1252", "\xe9t\xe9 \xff", "\xc9T\xc9 \x9f"}, // accented letters fold as Windows folds them
        {"1252", "\xf7\xdf", "\xf7\xdf"},             // division sign and sharp s have no upper case
        {"932", "\x83\x61z", "\x83\x61Z"},            // the second byte 'a' stays, the letter after folds
        {"932", "\xe9t", "\xe9t"},                    // 0xE9 leads a character in 932
    };
    for (const auto& c : cases) {
        setenv("ORB_CODEPAGE", c.codePage, 1);
        EXPECT_EQ(FoldName(c.name), c.folded) << c.name;
    }
    unsetenv("ORB_CODEPAGE");
}

} // namespace
} // namespace host::registry
