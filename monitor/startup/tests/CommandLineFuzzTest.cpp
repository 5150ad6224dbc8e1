// Random and mutated command lines and command files: parsing never reads or writes outside its fields.
#include "monitor/startup/CCommandLine.h"

#include "StartupFixture.h"
#include "testing/FuzzIterations.h"

#include <cstring>
#include <random>

namespace {

// The base number of rounds, which FuzzIterations turns into the actual count. The file test
// starts from a third of it, 1000.
constexpr int kRounds = 3000;

// Bytes that steer the parser, mixed with arbitrary ones.
std::string RandomText(std::mt19937& random, std::size_t maxLength) {
    static const char steering[] = "/\"\" 0123456789PpDOMFAJRSUECBHITNVmon\t\r\n";
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<int> pick(0, 3);
    // Starting at 1 keeps null characters out, so c_str() passes on the whole text and not just a
    // part up to the first null.
    std::uniform_int_distribution<int> byte(1, 255);
    // The upper bound is inclusive: sizeof counts the terminator, so minus 2 is the index of the
    // last real character.
    std::uniform_int_distribution<std::size_t> steer(0, sizeof steering - 2);
    std::string text(length(random), ' ');
    for (char& c : text)
        c = pick(random) == 0 ? static_cast<char>(byte(random)) : steering[steer(random)];
    return text;
}

// strnlen returns kNameSize when it meets no terminator within that length, so a smaller result
// proves that the field is still a terminated string.
void ExpectTerminated(const CCommandLine& line) {
    for (const char* field :
         {line.m_szCommandLine, line.m_szPrinterName, line.m_szDriverName, line.m_szPortName,
          line.m_szModelName, line.m_szReadFile, line.m_szFileName, line.m_szJ, line.m_szNVM})
        ASSERT_LT(strnlen(field, CCommandLine::kNameSize), static_cast<std::size_t>(CCommandLine::kNameSize));
}

TEST_F(StartupFixture, RandomCommandLinesParseWithinTheirFields) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(20261218);
    for (int round = 0, rounds = orbtest::FuzzIterations(kRounds); round < rounds; ++round) {
        const std::string text = RandomText(random, 400);
        CCommandLine line(text.c_str());
        ExpectTerminated(line);
        std::string name, value;
        // The limit of 64 ends the loop even if GetOption never reports -1 for some input. A value
        // is cut from the command line, so it can't be longer than that line.
        for (int n = 0; n < 64 && line.GetOption(n, name, value) != -1; ++n)
            ASSERT_LE(value.size(), std::strlen(line.m_szCommandLine));
    }
}

TEST_F(StartupFixture, RandomCommandFilesReadWithinTheirFields) {
    std::mt19937 random(1218);
    for (int round = 0, rounds = orbtest::FuzzIterations(kRounds / 3); round < rounds; ++round) {
        WriteFile("C:\\WINDOWS\\TEMP\\N_Lfuzz.tmp", RandomText(random, 4000));
        CCommandLine line;
        std::strcpy(line.m_szReadFile, "N_Lfuzz.tmp");
        ASSERT_EQ(line.ReadCommandFile(), 1);
        ExpectTerminated(line);
    }
}

} // namespace
