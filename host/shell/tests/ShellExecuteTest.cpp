// Opening documents: the opener gets exactly the document, as one argument; what cannot be opened is
// answered with the shell's error numbers.
#include "host/shell/ShellExecute.h"
#include "host/base/Paths.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Points ShellExecuteA at a recording program through the environment, then reads back the
// arguments that program was given.
class ShellExecute : public ::testing::Test {
protected:
    // What the opener was given, once it has run (bounded wait: it runs on its own).
    std::vector<std::string> Opened() {
        // At most 500 waits of 20 ms, about 10 seconds. Existence is enough, since the recorder
        // renames a finished file into place. On a timeout the result is empty and the caller's
        // comparison fails.
        for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i)
            usleep(20000);
        std::vector<std::string> lines;
        std::ifstream in(opened);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    void SetUp() override {
        environment.Set("ORB_SHELL_OPENER", RECORDING_OPENER);
        environment.Set("ORB_OPENED_FILE", opened.c_str());
    }

    orbtest::TempRoot root;
    // Built from root, so it must stay declared after it: members are initialized in declaration
    // order.
    std::string opened = root.path() + "/opened.txt";
    orbtest::ScopedEnvironment environment;
};

TEST_F(ShellExecute, AFileIsOpenedByItsNativePathAsOneArgument) {
    // The file must really exist, or the answer is SE_ERR_FNF. Spaces in both folder and file name
    // would split the argument if the quoting failed.
    const std::string native = host::ResolvePath("C:\\Help Pages\\paper jam.htm");
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    std::ofstream(native) << "<html></html>";
    EXPECT_GT(host::ShellExecuteA(nullptr, "open", "C:\\Help Pages\\paper jam.htm", nullptr, nullptr, 1), 32);
    EXPECT_EQ(Opened(), std::vector<std::string>{native});
}

TEST_F(ShellExecute, AnAddressIsHandedOverAsItStands) {
    // A null verb counts as "open", and '&' and '?' arrive unchanged because no shell reads the
    // command line.
    EXPECT_GT(host::ShellExecuteA(nullptr, nullptr, "https://example.test/help?page=1&lang=en", nullptr,
                                  nullptr, 1),
              32);
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://example.test/help?page=1&lang=en"});
}

TEST_F(ShellExecute, WhatCannotBeOpenedIsAnsweredWithTheShellsErrors) {
    struct Case {
        const char* verb;
        const char* file;
        host::INT_PTR answer;
    } cases[] = {
        {"open", "C:\\no such page.htm", host::SE_ERR_FNF},
        {"open", "", host::SE_ERR_FNF},
        {"open", "http://example.test/\"quoted\"", host::SE_ERR_FNF},
        {"print", "https://example.test/", host::SE_ERR_NOASSOC},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::ShellExecuteA(nullptr, c.verb, c.file, nullptr, nullptr, 1), c.answer)
            << c.verb << " " << c.file;
    // A desktop without an opener program.
    environment.Set("ORB_SHELL_OPENER", (root.path() + "/no-opener").c_str());
    // The address is valid, so this gets as far as starting the process, and that failure becomes
    // SE_ERR_NOASSOC.
    EXPECT_EQ(host::ShellExecuteA(nullptr, "open", "https://example.test/", nullptr, nullptr, 1),
              host::SE_ERR_NOASSOC);
    // No wait is needed: no call above got an opener running.
    EXPECT_FALSE(std::filesystem::exists(opened));
}

} // namespace
