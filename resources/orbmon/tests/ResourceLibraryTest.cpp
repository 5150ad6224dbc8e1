// The English and Japanese resource libraries of orbmon: every text the status table names exists in
// both, reads as text of the language's code page, and the trouble-shooting pages can be shown.
#include "host/base/CodePage.h"
#include "host/base/module/Module.h"
#include "host/base/module/Resource.h"
#include "monitor/status/CStatusInfo.h"
#include "monitor/status/StatusTables.h"
#include "resources/orbmon/orbres.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using host::DWORD;
using host::HMODULE;

// One test parameter. Code page and language id are kept as text because they are passed on as
// environment values.
struct Language {
    const char* name; // also the profile section of the language
    const char* library;
    const char* codePage;
    const char* languageId;
};

// GoogleTest finds this overload by the argument's type and prints the name in its messages, where
// it would otherwise dump the raw bytes of the struct.
void PrintTo(const Language& language, std::ostream* out) {
    *out << language.name;
}

const Language kEnglish{"English", ORB_RESOURCE_EN, "1252", "0x0409"};
const Language kJapanese{"Japanese", ORB_RESOURCE_JP, "932", "0x0411"};

// The library as a user of its language and code page sees it (the test gives the private root).
class ResourceLibrary {
public:
    // Both variables are set before the library is loaded, so everything read from it happens
    // under its own language. Loading can fail and leave module() null, which the tests check
    // where they depend on it.
    explicit ResourceLibrary(const Language& language) : language_(language) {
        environment_.Set("ORB_CODEPAGE", language.codePage);
        environment_.Set("ORB_LANGID", language.languageId);
        module_ = host::LoadLibraryExA(language.library, nullptr, host::LOAD_LIBRARY_AS_DATAFILE);
    }
    ~ResourceLibrary() {
        if (module_)
            host::FreeLibrary(module_);
    }
    // A copy would free the same module a second time.
    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    HMODULE module() const { return module_; }
    unsigned codePage() const { return static_cast<unsigned>(std::stoul(language_.codePage)); }

    // LoadStringA's text: bytes in the system code page.
    std::string Text(unsigned id) const {
        // The buffer starts zeroed, so an id for which nothing is written gives an empty text.
        // Longer strings are cut to what fits in 4096 bytes with the NUL.
        std::vector<char> buffer(4096);
        host::LoadStringA(module_, id, buffer.data(), static_cast<int>(buffer.size()));
        return buffer.data();
    }

    // The string as the table stores it (UTF-16); none when the id has no string.
    std::optional<std::u16string> Stored(unsigned id) const {
        // String tables are stored in blocks of sixteen, numbered from 1. Id 2200 is in block 2200
        // / 16 + 1 = 138 at position 2200 % 16 = 8.
        std::vector<std::u16string> block = StoredBlock(id / 16 + 1);
        // An unused position in an existing block is stored with length 0, so an empty string and
        // a missing one can't be told apart and both count as missing.
        if (block.empty() || block[id % 16].empty())
            return std::nullopt;
        return block[id % 16];
    }

    // The sixteen strings of string-table block `block` (each a counted UTF-16 string); empty when
    // the block does not exist.
    std::vector<std::u16string> StoredBlock(unsigned block) const {
        host::HRSRC found = host::FindResourceA(
            module_, host::MAKEINTRESOURCEA(static_cast<host::WORD>(block)), host::RT_STRING);
        if (!found)
            return {};
        // The pointer refers to memory of the module and is valid only while that is loaded, so
        // the strings are copied out.
        const auto* data =
            static_cast<const unsigned char*>(host::LockResource(host::LoadResource(module_, found)));
        const DWORD size = host::SizeofResource(module_, found);
        // All sixteen positions exist from the start, so a block that ends early leaves the rest
        // empty and callers may index 0 to 15 of any non-empty result.
        std::vector<std::u16string> strings(16);
        std::size_t at = 0;
        for (auto& string : strings) {
            if (at + 2 > size)
                break;
            // The length counts UTF-16 units, not bytes, and no NUL follows. The bytes 02 00 41 00
            // 42 00 give "AB" and move the position from 0 to 6, where the next length begins.
            std::size_t length = data[at] | (data[at + 1] << 8);
            at += 2;
            // The second condition stops at the end of the resource when a length claims more than
            // is there.
            for (std::size_t c = 0; c < length && at + 2 <= size; ++c, at += 2)
                string.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
        }
        return strings;
    }

    // RCDATA `id`, or empty.
    std::string Data(unsigned id) const {
        host::HRSRC found = host::FindResourceA(module_, host::MAKEINTRESOURCEA(static_cast<host::WORD>(id)),
                                                host::RT_RCDATA);
        if (!found)
            return {};
        const auto* data = static_cast<const char*>(host::LockResource(host::LoadResource(module_, found)));
        // The size is passed explicitly because the data is binary and holds NUL bytes that would
        // otherwise end the string.
        return std::string(data, host::SizeofResource(module_, found));
    }

private:
    Language language_;
    // Members are destroyed after the destructor's body has run, so the module is freed before
    // this object goes.
    orbtest::ScopedEnvironment environment_;
    HMODULE module_ = nullptr;
};

// `text` decoded from code page `codePage`; none when it holds bytes that form no character there.
std::optional<std::u16string> Decode(unsigned codePage, const std::string& text) {
    // MultiByteToWideChar treats a length of 0 as an error, which would make an empty text look
    // undecodable.
    if (text.empty())
        return std::u16string();
    const int length = static_cast<int>(text.size());
    // The first call has no output buffer and only returns the size needed. With
    // MB_ERR_INVALID_CHARS it returns 0 for malformed bytes instead of replacing them silently.
    int needed =
        host::MultiByteToWideChar(codePage, host::MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return std::nullopt;
    std::u16string wide(static_cast<std::size_t>(needed), u'\0');
    host::MultiByteToWideChar(codePage, host::MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), needed);
    return wide;
}

// Every string id the status model reads: titles, messages, notification kinds, detail titles.
std::set<unsigned> StatusTextIds() {
    // A set, because rows may share a text, and its size is later used as a count of distinct
    // strings.
    std::set<unsigned> ids;
    for (const StatusRow& row : kStatusTable) {
        ids.insert(row.titleTextId);
        ids.insert(row.messageTextId);
        // Bit j stands for trouble-shooting entry j, so bit 2 asks for string 9002. All 32 bits
        // are looked at, so a bit with no matching title shows up as a missing string.
        for (unsigned j = 0; j < 32; ++j)
            if (row.detailBits & (1u << j))
                ids.insert(IDS_DETAIL_TITLE_0 + j);
    }
    // Entries whose id is zero or negative name no string.
    for (const NotifyTypeEntry& type : kNotifyTypeTable)
        if (type.textId > 0)
            ids.insert(static_cast<unsigned>(type.textId));
    for (unsigned digit = 0; digit < 10; ++digit)
        ids.insert(IDS_DIGIT_0 + digit);
    return ids;
}

class LanguageLibrary : public ::testing::TestWithParam<Language> {
protected:
    // Must stay before library: members are built in this order, so the private root exists when
    // the library is loaded and is removed only after it has been freed.
    orbtest::TempRoot root;
    ResourceLibrary library{GetParam()};

    // Makes the status object for one number with the library's texts. The CStatusInfo is local
    // and already gone when the caller uses the object. The module handle is only borrowed from
    // library.
    std::unique_ptr<CStatusObject> Status(DWORD number, const char* profile = nullptr) const {
        auto environment = std::make_shared<StatusEnvironment>();
        environment->resourceModule = library.module();
        environment->languageSection = GetParam().name;
        CStatusInfo info(environment);
        if (profile)
            info.SetProfileFile(profile);
        return info.CreateStatusObject(kStatusChannel, nullptr, 0, number);
    }
};

TEST_P(LanguageLibrary, EveryStatusTextExistsAsTextOfTheCodePage) {
    ASSERT_NE(library.module(), nullptr);
    for (unsigned id : StatusTextIds()) {
        SCOPED_TRACE("string " + std::to_string(id));
        std::optional<std::u16string> stored = library.Stored(id);
        ASSERT_TRUE(stored.has_value()) << "missing";
        const std::string text = library.Text(id);
        // The text has gone from UTF-16 to the code page and is now converted back. A character
        // the code page lacks was replaced on the way out, so it still decodes but no longer
        // equals the stored one.
        std::optional<std::u16string> decoded = Decode(library.codePage(), text);
        ASSERT_TRUE(decoded.has_value()) << "not text of code page " << library.codePage();
        EXPECT_EQ(*decoded, *stored) << "characters the code page lacks";
    }
}

TEST_P(LanguageLibrary, DigitStringsHoldTheDigitsInOrder) {
    for (unsigned digit = 0; digit < 10; ++digit) {
        std::optional<std::u16string> stored = library.Stored(IDS_DIGIT_0 + digit);
        ASSERT_TRUE(stored.has_value()) << digit;
        // Ensures the single character read next exists, and that each digit string adds exactly
        // one character to a number.
        ASSERT_EQ(stored->size(), 1u) << digit;
        const char16_t c = (*stored)[0];
        // Either the ASCII digit or its full-width form is accepted: string 2203 may hold U+0033
        // or U+FF13.
        EXPECT_TRUE(c == u'0' + digit || c == u'\uFF10' + digit) << "string " << IDS_DIGIT_0 + digit;
    }
}

TEST_P(LanguageLibrary, ServiceCallTitleCarriesTheNumberInFourDigits) {
    const std::string format = library.Text(3031);
    const std::size_t argument = format.find("%s");
    ASSERT_NE(argument, std::string::npos);
    // Any further percent sign would be taken as part of a format, so even a doubled one is
    // refused.
    ASSERT_EQ(format.find('%', argument + 1), std::string::npos) << "one argument only";
    for (DWORD number : {6000u, 6123u, 6999u}) {
        std::string digits;
        // Takes the digits from the left: 6123 divided by 1000, 100, 10 and 1, each modulo 10,
        // gives 6, 1, 2, 3. Each is fetched as a library string because it may be full-width, and
        // so two bytes long in code page 932.
        for (DWORD divisor = 1000; divisor > 0; divisor /= 10)
            digits += library.Text(IDS_DIGIT_0 + number / divisor % 10);
        std::string expected = format;
        expected.replace(argument, 2, digits);
        char title[260];
        Status(number)->FormatTitle(library.module(), title, sizeof(title));
        EXPECT_EQ(title, expected) << number;
    }
}

// The layout the detail dialog reads: page count, 8-byte page records, the NUL-terminated title; a
// page count of 0 holds the id of one message string instead.
TEST_P(LanguageLibrary, TroubleShootingPagesCanBeShown) {
    for (unsigned j = 0; j < 4; ++j) {
        SCOPED_TRACE("RCDATA " + std::to_string(IDR_DETAIL_0 + j));
        const std::string data = library.Data(IDR_DETAIL_0 + j);
        // Makes the first two words readable. The word lambda does no bounds check of its own, so
        // each use relies on a size check made before it.
        ASSERT_GE(data.size(), 4u);
        auto word = [&](std::size_t at) {
            // Plain char may be signed, so without the casts a byte of 0x80 or more would spoil
            // the combined value.
            return static_cast<unsigned>(static_cast<unsigned char>(data[at]) |
                                         (static_cast<unsigned char>(data[at + 1]) << 8));
        };
        const unsigned pages = word(0);
        if (pages == 0) {
            EXPECT_TRUE(library.Stored(word(2)).has_value()) << "message string " << word(2);
            continue;
        }
        const std::size_t titleAt = 2 + 8 * pages;
        // With three pages the title starts at 2 + 8 * 3 = 26. Since the records lie before it,
        // this check also makes every page record below readable.
        ASSERT_LT(titleAt, data.size());
        const std::size_t end = data.find('\0', titleAt);
        ASSERT_NE(end, std::string::npos) << "title without its NUL";
        const std::string title = data.substr(titleAt, end - titleAt);
        EXPECT_FALSE(title.empty());
        EXPECT_TRUE(Decode(library.codePage(), title).has_value()) << "title is not text of the code page";
        for (unsigned page = 0; page < pages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            const std::size_t record = 2 + 8 * page;
            EXPECT_TRUE(library.Stored(word(record)).has_value()) << "page text " << word(record);
            // The record holds the text id, picture count, first picture id and button flags, two
            // bytes each. Pictures have consecutive ids: a count of 3 from 9200 needs 9200, 9201
            // and 9202.
            for (unsigned picture = 0; picture < word(record + 2); ++picture)
                EXPECT_NE(host::FindResourceA(
                              library.module(),
                              host::MAKEINTRESOURCEA(static_cast<host::WORD>(word(record + 4) + picture)),
                              host::RT_BITMAP),
                          nullptr);
            // Whoever reads the pages can always go on, and leave on the last one.
            const unsigned buttons = word(record + 6);
            // Of three pages the first has flags 0x2, the middle one 0x6 and the last 0x5. A
            // single page is first and last at once, so it has OK and neither of the other two.
            const bool last = page + 1 == pages;
            EXPECT_EQ((buttons & DETAIL_PAGE_NEXT) != 0, !last);
            EXPECT_EQ((buttons & DETAIL_PAGE_PREVIOUS) != 0, page > 0);
            EXPECT_TRUE(!last || (buttons & DETAIL_PAGE_OK) != 0) << "the last page closes with OK";
        }
    }
}

// The demo profile's TSS keys make every status with a detail bit list one entry with its pages.
TEST_P(LanguageLibrary, DemoProfileOffersTheTroubleShootingPages) {
    for (const StatusRow& row : kStatusTable) {
        if (row.kind != kChannelKindStatus || row.detailBits == 0)
            continue;
        SCOPED_TRACE("status " + std::to_string(row.statusNo));
        auto status = Status(row.statusNo, ORB_DEMO_PROFILE);
        // There is room for two although one is expected, so a surplus entry can show up in the
        // count. That variable goes in as the capacity and comes back as the number of entries.
        StatusDetailEntry entries[2];
        int count = 2;
        EXPECT_EQ(status->GetDetailEntries(entries, &count), row.detailBits);
        ASSERT_EQ(count, 1);
        // Sort keys start at 1, entry numbers at 0: key 1 belongs to title 9000 and RCDATA 9050.
        const unsigned j = entries[0].sortKey - 1;
        // Holds only if the row has exactly one detail bit and it is the bit of this entry.
        EXPECT_EQ(row.detailBits, 1u << j);
        EXPECT_EQ(entries[0].title, library.Text(IDS_DETAIL_TITLE_0 + j));
        EXPECT_EQ(entries[0].resource,
                  host::FindResourceA(library.module(),
                                      host::MAKEINTRESOURCEA(static_cast<host::WORD>(IDR_DETAIL_0 + j)),
                                      host::RT_RCDATA));
        // The comparison above would also succeed if both sides were null, so the resource must be
        // shown to exist.
        EXPECT_NE(entries[0].resource, nullptr);
    }
}

// The language name becomes the suffix of each test name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageLibrary, ::testing::Values(kEnglish, kJapanese),
                         [](const auto& info) { return std::string(info.param.name); });

// A string that one language has and the other lacks would show as an empty text to its users.
TEST(ResourceLibraries, CarryTheSameStrings) {
    orbtest::TempRoot root;
    // Both objects set the same two environment variables, and the later one wins. This test
    // therefore compares only the stored UTF-16 strings, which don't depend on the code page.
    ResourceLibrary english(kEnglish);
    ResourceLibrary japanese(kJapanese);
    ASSERT_NE(english.module(), nullptr);
    ASSERT_NE(japanese.module(), nullptr);
    int compared = 0;
    // 4096 blocks of sixteen cover every 16-bit string id, from 0 in block 1 to 65535 in block
    // 4096.
    for (unsigned block = 1; block <= 4096; ++block) {
        std::vector<std::u16string> en = english.StoredBlock(block);
        std::vector<std::u16string> jp = japanese.StoredBlock(block);
        for (unsigned i = 0; i < 16; ++i) {
            const bool inEnglish = !en.empty() && !en[i].empty();
            const bool inJapanese = !jp.empty() && !jp[i].empty();
            EXPECT_EQ(inEnglish, inJapanese) << "string " << (block - 1) * 16 + i;
            compared += inEnglish;
        }
    }
    // Two libraries without any strings would agree everywhere, so at least as many strings must
    // be found as the status model needs.
    EXPECT_GE(compared, static_cast<int>(StatusTextIds().size()));
}

TEST(ResourceLibraries, JapaneseStatusTitlesAreJapanese) {
    orbtest::TempRoot root;
    ResourceLibrary japanese(kJapanese);
    for (const StatusRow& row : kStatusTable) {
        const std::string title = japanese.Text(row.titleTextId);
        // One lead byte of code page 932 is enough. Plain ASCII has none, and neither has
        // half-width katakana, so a title written only in those would fail as well.
        const bool hasDoubleByte = std::any_of(title.begin(), title.end(), [](char c) {
            return host::IsDBCSLeadByteEx(932, static_cast<host::BYTE>(c));
        });
        EXPECT_TRUE(hasDoubleByte) << "string " << row.titleTextId << " left untranslated";
    }
}

} // namespace
