// Tests of case-blind comparison and wildcards, against a reference matcher on random input.
#include "host/base/NoCase.h"

#include "testing/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace host {
namespace {

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(NoCase, WildcardsMatchAsWindowsFileNamesDo) {
    orbtest::ScopedEnvironment env;
    // Cleared, and LANG set to C, so that a code page taken from the surroundings cannot change
    // how the bytes are split into characters.
    env.Clear("ORB_CODEPAGE");
    env.Set("LANG", "C");
    const MatchCase cases[] = {
        {"N_L*.tmp", "N_L1A2B.tmp", true},
        {"N_L*.tmp", "n_l1a2b.TMP", true},
        {"N_L*.tmp", "N_L.tmp", true},
        {"N_L*.tmp", "XN_L1.tmp", false},
        {"N_L*.tmp", "N_L1.tmpx", false},
        {"N_L?.tmp", "N_L1.tmp", true},
        {"N_L?.tmp", "N_L.tmp", false},
        {"N_L?.tmp", "N_L12.tmp", false},
        {"*", "", true},
        {"*.*", "noextension", true},
        {"*.*", "a.b.c", true},
        {"*.t?p", "x.tmp", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"**x", "x", true},
        {"", "", true},
        {"", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST(NoCase, DoubleByteCharactersCountOnceAndNeverFold) {
    orbtest::ScopedEnvironment env;
    env.Set("ORB_CODEPAGE", "932");
    EXPECT_TRUE(MatchesWildcard("?.txt", "\x83\x41.txt"));   // one character of two bytes
    EXPECT_FALSE(MatchesWildcard("??.txt", "\x83\x41.txt")); // ... not two
    EXPECT_FALSE(EqualNoCase("\x83\x41", "\x83\x61"));       // trail bytes 'A' and 'a' are no letters
    // The letter after the double-byte character still folds, so the comparison must step over
    // exactly two bytes and go on from there.
    EXPECT_TRUE(EqualNoCase("\x83\x41x", "\x83\x41X"));
    env.Set("ORB_CODEPAGE", "1252");
    EXPECT_TRUE(EqualNoCase("\x83\x41", "\x83\x61")); // in 1252 they are two characters, the second a letter
    EXPECT_TRUE(MatchesWildcard("??.txt", "\x83\x41.txt"));
}

TEST(NoCase, CompareOrdersByUpperCase) {
    EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    // A name that is the beginning of another one sorts before it.
    EXPECT_LT(CompareNoCase("ab", "ABC"), 0);
    EXPECT_GT(CompareNoCase("_", "a"), 0); // '_' (0x5F) sorts after 'A' (0x41), as upper-case order has it
}

// The same answers as a plain recursive matcher, on seeded random patterns and names.
bool Reference(std::string_view p, std::string_view n) {
    if (p.empty())
        return n.empty();
    // A star either matches nothing and is dropped, or takes one character and stays. For "*b"
    // against "ab" it first fails to match nothing, then takes the a, and then "b" matches "b".
    if (p[0] == '*')
        return Reference(p.substr(1), n) || (!n.empty() && Reference(p, n.substr(1)));
    // This test must come after the one for the star, because a star can still match an empty
    // rest: "a*" matches "a".
    if (n.empty())
        return false;
    bool same = p[0] == '?' || std::toupper(static_cast<unsigned char>(p[0])) ==
                                   std::toupper(static_cast<unsigned char>(n[0]));
    return same && Reference(p.substr(1), n.substr(1));
}

TEST(NoCase, WildcardsAgreeWithAReferenceMatcher) {
    orbtest::ScopedEnvironment env;
    env.Clear("ORB_CODEPAGE");
    // The fixed seed makes each run draw the same sequence, so that a failure can be repeated.
    std::mt19937 random(42);
    // Draws a length from 0 to most, both included, so empty patterns and names occur too.
    auto pick = [&](const char* alphabet, size_t most) {
        std::string text;
        size_t length = std::uniform_int_distribution<size_t>(0, most)(random);
        size_t letters = std::char_traits<char>::length(alphabet);
        for (size_t i = 0; i < length; ++i)
            text.push_back(alphabet[std::uniform_int_distribution<size_t>(0, letters - 1)(random)]);
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        // The small alphabet makes matches frequent. With long random texts nearly all pairs would
        // differ, and the test would say little.
        std::string pattern = pick("aAb.*?", 7);
        std::string name = pick("aAbB.", 8);
        // The tested matcher lets "*.*" match a name without a dot, while the reference insists on
        // the dot, so this pattern cannot be compared.
        if (pattern == "*.*")
            continue; // the one Windows special case
        ASSERT_EQ(MatchesWildcard(pattern, name), Reference(pattern, name)) << pattern << " ~ " << name;
    }
}

} // namespace
} // namespace host
