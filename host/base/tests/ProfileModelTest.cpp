// Profile files against a model: seeded random edits must leave the file answering as a plain map of
// sections and keys would, and random bytes as a file must never make a read overrun its buffer.
#include "host/base/Profile.h"

#include "host/base/NoCase.h"
#include "host/base/Paths.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace host {
namespace {

// Both tests name this one path, so what a read finds depends on the TempRoot alive at the time
// and on the writes made under it.
constexpr const char* Ini = "C:\\model.ini";

struct ModelKey {
    std::string name;
    std::string value;
};
// Keys sit in a vector, not a map, because listings are compared in file order. Names are unique
// without regard to case, which Set keeps by looking before it adds.
struct ModelSection {
    std::string name;
    std::vector<ModelKey> keys;
};

// What the file should hold: sections and keys in file order, first spellings kept.
class Model {
public:
    // The first match ignoring case is the only one, since sections are added only after a failed
    // Find. The pointer goes into the vector, so adding or erasing a section may invalidate it.
    ModelSection* Find(const std::string& section) {
        for (auto& s : sections_) {
            if (EqualNoCase(s.name, section))
                return &s;
        }
        return nullptr;
    }
    // An existing section is returned under its first spelling: after "Alpha", asking for "ALPHA"
    // adds nothing. A new one goes to the end, where the file must list it too. The reference
    // holds only until the next section is added or removed.
    ModelSection& Ensure(const std::string& section) {
        if (ModelSection* found = Find(section))
            return *found;
        sections_.push_back({section, {}});
        return sections_.back();
    }
    static ModelKey* FindKey(ModelSection& section, const std::string& key) {
        for (auto& k : section.keys) {
            if (EqualNoCase(k.name, key))
                return &k;
        }
        return nullptr;
    }
    // An existing key keeps its place and its spelling and only its value changes. Setting "key2"
    // to 1 and then "KEY2" to 2 leaves one key, named "key2", with the value 2.
    void Set(const std::string& section, const std::string& key, const std::string& value) {
        ModelSection& s = Ensure(section);
        if (ModelKey* k = FindKey(s, key))
            k->value = value;
        else
            s.keys.push_back({key, value});
    }
    // A section whose last key goes stays in the model with no keys, so the file must go on
    // listing it. A missing section is left missing, not created.
    void DeleteKey(const std::string& section, const std::string& key) {
        if (ModelSection* s = Find(section))
            std::erase_if(s->keys, [&](const ModelKey& k) { return EqualNoCase(k.name, key); });
    }
    // Forgets the place and spelling too: a later Set of the same name adds the section at the
    // end, spelled as in that call.
    void DeleteSection(const std::string& section) {
        std::erase_if(sections_, [&](const ModelSection& s) { return EqualNoCase(s.name, section); });
    }
    // Creates a missing section even when the key list is empty. An existing one keeps its place
    // and spelling, but its keys take the order and spelling of the new list.
    void Replace(const std::string& section, std::vector<ModelKey> keys) {
        Ensure(section).keys = std::move(keys);
    }
    const std::vector<ModelSection>& sections() const { return sections_; }

private:
    std::vector<ModelSection> sections_;
};

// One engine feeds every choice, so a seed fixes the whole run of edits. An added or removed draw
// changes everything after it, and another standard library may map the same seed to other
// numbers.
class Random {
public:
    explicit Random(unsigned seed) : engine_(seed) {}
    // Gives 0 to n - 1. n must be at least 1, because 0 - 1 wraps to the largest size_t and the
    // result could then be any index.
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(engine_); }
    // A name from a small pool, in a random spelling of its case.
    std::string Name(const std::vector<std::string>& pool) {
        std::string name = pool[Below(pool.size())];
        for (char& c : name) {
            // Flipping bit 0x20 swaps the case of an ASCII letter: 'K' (0x4B) becomes 'k' (0x6B).
            // Digits and blanks must be kept out, as '1' (0x31) would turn into the control byte
            // 0x11. The cast is needed because isalpha is undefined for negative values.
            if (Below(3) == 0 && std::isalpha(static_cast<unsigned char>(c)))
                c = static_cast<char>(c ^ 0x20);
        }
        return name;
    }
    // A value without blanks at its ends or enclosing quotes, which reads would strip.
    std::string Value() {
        // Separators, brackets and quotes are in the mix because they shape lines of the file, yet
        // inside a value they must come back as plain text.
        static const char alphabet[] = "abcXYZ019 ,.:=;[]\"'\x83\x40\xE9";
        std::string value;
        // From 0 to 11 characters. An empty value is wanted too, as the file must tell a key with
        // no text from a key that is absent.
        size_t length = Below(12);
        for (size_t i = 0; i < length; ++i)
            value.push_back(alphabet[Below(sizeof alphabet - 1)]);
        // Blanks and quotes go in one loop because removing one can bare the other: ab' " loses
        // the quote, the blank and the quote, leaving ab. A quote at the front may stay, since
        // without a partner at the end it encloses nothing.
        while (!value.empty() && (value.back() == ' ' || value.back() == '"' || value.back() == '\''))
            value.pop_back();
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        return value;
    }

private:
    std::mt19937 engine_;
};

std::vector<std::string> List(LPCSTR section) {
    std::vector<char> out(8192);
    // A null key asks for the names of the keys in the section, and a null section for the names
    // of the sections. The pools are small enough that 8192 bytes hold the whole list.
    GetPrivateProfileStringA(section, nullptr, "", out.data(), static_cast<DWORD>(out.size()), Ini);
    std::vector<std::string> names;
    // Each step jumps over a name and its NUL. The empty string after the last name ends the walk.
    for (const char* name = out.data(); *name != '\0'; name += std::strlen(name) + 1)
        names.emplace_back(name);
    return names;
}

void ExpectFileMatches(const Model& model, const std::vector<std::string>& sections,
                       const std::vector<std::string>& keys, const std::string& step) {
    // A failed ASSERT returns from this function, not from the test that called it, so each
    // message carries the step label.
    std::vector<std::string> expectedSections;
    for (const auto& s : model.sections())
        expectedSections.push_back(s.name);
    ASSERT_EQ(List(nullptr), expectedSections) << step;
    for (const auto& s : model.sections()) {
        std::vector<std::string> expectedKeys;
        for (const auto& k : s.keys)
            expectedKeys.push_back(k.name);
        ASSERT_EQ(List(s.name.c_str()), expectedKeys) << step;
    }
    // Asks for every pool name, present or not, in the pool's spelling. The file may hold another
    // spelling, so this also checks that lookups ignore case.
    for (const auto& section : sections) {
        for (const auto& key : keys) {
            char out[64];
            GetPrivateProfileStringA(section.c_str(), key.c_str(), "<none>", out, sizeof out, Ini);
            // Find is not const because it hands out a pointer for editing. Nothing is changed
            // through it here.
            Model& m = const_cast<Model&>(model);
            ModelSection* s = m.Find(section);
            ModelKey* k = s != nullptr ? Model::FindKey(*s, key) : nullptr;
            ASSERT_EQ(std::string(out), k != nullptr ? k->value : "<none>")
                << step << " " << section << "/" << key;
        }
    }
}

TEST(ProfileModel, RandomEditsAnswerAsTheModel) {
    const std::vector<std::string> sections = {"Alpha", "beta", "Gamma Section"};
    const std::vector<std::string> keys = {"k1", "Key2", "KEY3", "x"};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        // A new root for each seed, since the model starts empty and the file has to start absent
        // with it.
        orbtest::TempRoot root;
        Random random(seed);
        Model model;
        for (int step = 0; step < 150; ++step) {
            std::string section = random.Name(sections);
            std::string key = random.Name(keys);
            std::string label = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            // Of ten draws, one deletes a section, two delete a key, one replaces a section and
            // six set a key, so the file keeps filling up between deletions.
            switch (random.Below(10)) {
            case 0:
                // A null key deletes the whole section. The call must succeed even when the
                // section is not there, which the model treats as nothing to do.
                ASSERT_TRUE(WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, Ini)) << label;
                model.DeleteSection(section);
                break;
            case 1:
            case 2:
                ASSERT_TRUE(WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, Ini)) << label;
                model.DeleteKey(section, key);
                break;
            case 3: {
                std::string lines;
                std::vector<ModelKey> entries;
                // Each key is taken with an even chance, so the list may be empty. The section
                // must then remain without keys, as Replace leaves it.
                for (const auto& name : keys) {
                    if (random.Below(2) == 0)
                        continue;
                    std::string value = random.Value();
                    // The '\0' is appended as a character and stays inside the string; as part of
                    // a "..." literal it would be lost.
                    lines += name + "=" + value + '\0';
                    entries.push_back({name, value});
                }
                // The empty entry that closes the list. With no keys chosen, this NUL and the one
                // c_str() adds are the whole argument.
                lines += '\0';
                ASSERT_TRUE(WritePrivateProfileSectionA(section.c_str(), lines.c_str(), Ini)) << label;
                model.Replace(section, entries);
                break;
            }
            default: {
                std::string value = random.Value();
                ASSERT_TRUE(WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), Ini))
                    << label;
                model.Set(section, key, value);
            }
            }
            // Comparing after every edit, not once at the end, makes the label name the first step
            // where file and model part.
            ExpectFileMatches(model, sections, keys, label);
        }
    }
}

// A list ends in two NULs inside the buffer: a whole one after its last name's NUL, a cut one after
// its cut name (only one NUL fits in a buffer of one).
void ExpectList(DWORD got, const std::vector<char>& out, DWORD size) {
    // Checked first, since out[got] below is inside the buffer only when this holds.
    ASSERT_LT(got, size);
    ASSERT_EQ(out[got], '\0');
    // "Model", NUL, "O", NUL, NUL in a buffer of 9 answers 7: out[6] is 'O', so the list is not
    // whole, but out[8] is NUL, so it is properly cut. The test of got + 1 against size keeps the
    // look ahead off the guard bytes.
    bool whole = got == 0 || out[got - 1] == '\0';
    bool cut = got + 1 < size && out[got + 1] == '\0';
    ASSERT_TRUE(whole || cut) << "answer " << got << " in a buffer of " << size;
}

// Random bytes as the file: every read stays inside its buffer and ends its text as promised.
TEST(ProfileModel, ArbitraryFileBytesNeverOverrunABuffer) {
    orbtest::TempRoot root;
    Random random(7);
    static const char alphabet[] = "[]=;\"' \t\r\nabAB\x81\x83\xFF";
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        size_t length = random.Below(200);
        for (size_t i = 0; i < length; ++i)
            bytes.push_back(random.Below(8) == 0 ? static_cast<char>(random.Below(256))
                                                 : alphabet[random.Below(sizeof alphabet - 1)]);
        // The temporary stream is closed at the end of this statement, so all bytes are in the
        // file before the first read. Truncating drops the key written in the round before.
        std::ofstream(ResolvePath(Ini), std::ios::binary | std::ios::trunc) << bytes;
        // Sizes from 1 to 24 make cuts common, including the buffer of one that has room for a NUL
        // alone. The eight '#' bytes after it show a write past the end.
        auto size = static_cast<DWORD>(1 + random.Below(24));
        std::vector<char> out(size + 8, '#');
        DWORD got = GetPrivateProfileStringA("a", "b", "default", out.data(), size, Ini);
        ASSERT_LT(got, size);
        ASSERT_EQ(out[got], '\0');
        // The cast gives the list a single element type, which a bare nullptr would not. The null
        // section lists section names, the other two list keys in both spellings.
        for (LPCSTR section : {static_cast<LPCSTR>(nullptr), "a", "A"}) {
            ExpectList(GetPrivateProfileStringA(section, nullptr, "", out.data(), size, Ini), out, size);
            ExpectList(GetPrivateProfileSectionA("a", out.data(), size, Ini), out, size);
        }
        ASSERT_EQ(out[size], '#') << "wrote past the buffer";
        // Whatever the file held, a written key reads back.
        ASSERT_TRUE(WritePrivateProfileStringA("Fresh", "Key", "value 1", Ini));
        char value[16];
        // Read in another case than written, so the lookup must find the new key among whatever
        // sections the random bytes happened to form.
        GetPrivateProfileStringA("fresh", "key", "", value, sizeof value, Ini);
        ASSERT_STREQ(value, "value 1") << "after file bytes of round " << round;
    }
}

} // namespace
} // namespace host
