// Tests of command files: written and read back, deleted after reading, long lines, bounded memory.
#include "monitor/startup/CCommandLine.h"

#include "CommandFileChild.h"
#include "StartupFixture.h"
#include "host/base/Paths.h"
#include "testing/ChildProcess.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The tests take CCommandLine through both directions of a command file: options set in memory are
// written out, and files are read back through /A, /F or ReadCommandFile. Paths are given in
// Windows form, and host::ResolvePath turns them into real ones where a test opens or creates a
// file itself. Special and oversized files are read by a child process with limited memory, so a
// reader that fails on them cannot take the test down. Further tests cover deleting files,
// replacing the one a Run entry names, and filling in driver, port and model from the printer.
class CommandFileTest : public StartupFixture {
protected:
    // The name is appended without a separator, so this relies on the temporary path ending in a
    // backslash.
    static std::string Temp(const std::string& name) {
        char dir[host::MAX_PATH] = {};
        host::GetTempPathA(sizeof dir, dir);
        return std::string(dir) + name;
    }
    // Binary mode keeps the CR LF pairs that the tests compare. A file that cannot be opened reads
    // as an empty string.
    static std::string Read(const std::string& windowsPath) {
        std::ifstream in(host::ResolvePath(windowsPath), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

// The order in the file is fixed and does not follow the calls: MON is set before R here, yet /R
// is written first.
TEST_F(CommandFileTest, WrittenFileListsTheSetOptionsInOrderWithCrLf) {
    CCommandLine options;
    options.SetOption("P", "Demo Printer");
    options.SetOption("M", "Model-1");
    options.SetOption("MON", nullptr);
    options.SetOption("R", nullptr);
    options.SetOption("BH", "h");
    options.SetOption("COP", nullptr);
    ASSERT_EQ(options.WriteNewCommandFile(), 1);
    EXPECT_EQ(std::strncmp(options.m_szFileName, "N_L", 3), 0);
    const std::string text = Read(std::string(options.m_szCommandFileDir) + options.m_szFileName);
    EXPECT_EQ(text, "/P \"Demo Printer\"\r\n/M \"Model-1\"\r\n/R\r\n/MON\r\n/BH \"h\"\r\n/COP\r\n");
}

// The /A read has to come first, because the /F read removes the file both of them use.
TEST_F(CommandFileTest, ReadingWithAKeepsTheFileAndWithFDeletesIt) {
    CCommandLine writer;
    writer.SetOption("P", "From File");
    writer.SetOption("O", "SIM1:");
    ASSERT_EQ(writer.WriteNewCommandFile(), 1);
    const std::string name = writer.m_szFileName;
    const std::string path = Temp(name);
    ASSERT_TRUE(Exists(path));

    // A bare name is found in the temporary directory; options of the file win over the command line.
    CCommandLine kept(("/P \"Command Line\" /A \"" + name + "\"").c_str());
    EXPECT_STREQ(kept.m_szPrinterName, "From File");
    EXPECT_STREQ(kept.m_szPortName, "SIM1:");
    EXPECT_TRUE(Exists(path));

    CCommandLine taken(("/F \"" + path + "\"").c_str());
    EXPECT_STREQ(taken.m_szPrinterName, "From File");
    EXPECT_FALSE(Exists(path));
}

// An /A line inside the file only fills m_szFileName; reading still succeeds although this test
// never creates other.tmp. The line without an option is skipped, and /m3 shows that lower case
// and counts work in files too.
TEST_F(CommandFileTest, LinesOfTheFileSetOptionsAndTheALine) {
    WriteFile("C:\\WINDOWS\\TEMP\\N_Lhand.tmp",
              "/P \"a \"quoted\" name\"\r\nno option here\r\n/A \"other.tmp\"\r\n/MON\r\n/m3 \"abc\"\r\n");
    CCommandLine options;
    std::strcpy(options.m_szReadFile, "N_Lhand.tmp");
    ASSERT_EQ(options.ReadCommandFile(), 1);
    EXPECT_STREQ(options.m_szPrinterName, "a \"quoted\" name"); // up to the last quote of the line
    EXPECT_STREQ(options.m_szFileName, "other.tmp");
    EXPECT_STREQ(options.m_szModelName, "abc");
    EXPECT_TRUE(options.m_bMON);
    // A missing file is reported as 0, where a file that was read gives 1.
    std::strcpy(options.m_szReadFile, "N_Lmissing.tmp");
    EXPECT_EQ(options.ReadCommandFile(), 0);
}

TEST_F(CommandFileTest, ALineLongerThanTheReaderGoesOnAsFurtherLines) {
    // 1299 bytes make one line; the fourth piece of this line begins with an option.
    WriteFile("C:\\WINDOWS\\TEMP\\N_Llong.tmp",
              std::string(3 * 1299, 'x') + "/P \"Tail\"\r\n" + std::string(70000, '/') + "\r\n/M \"Last\"");
    // The 3897 x characters fill exactly three pieces of 1299, so /P starts the fourth. The 70000
    // slashes are split as well, and none of their pieces may disturb the options around them.
    CCommandLine options;
    std::strcpy(options.m_szReadFile, "N_Llong.tmp");
    ASSERT_EQ(options.ReadCommandFile(), 1);
    EXPECT_STREQ(options.m_szPrinterName, "Tail");
    EXPECT_STREQ(options.m_szModelName, "Last") << "the last line, without its line end";
}

// Command files that are no regular files, or larger than the reading process's memory, made in the test's
// own root: each is handed to a copy in miniature whose address space is bounded, and that copy says which
// printer it ended with.
struct CommandFileCase {
    const char* name;
    const char* option; // "A" keeps the file, "F" deletes it
    // The name the child should end with: "Command Line" when the file is not read, "After" when
    // its last line was reached.
    const char* printer;
    // Whether the file is still there afterwards. Even /F leaves a file that was not read, such as
    // the fifo.
    bool kept;
};

void PrintTo(const CommandFileCase& c, std::ostream* out) {
    *out << c.name << " /" << c.option;
}

// StartupFixture already brings the GoogleTest base class, so only the parameter interface is
// added.
class CommandFileSpecial : public StartupFixture, public ::testing::WithParamInterface<CommandFileCase> {
protected:
    // Makes the file of the case in the temporary directory; false when this user may not make it.
    static bool Make(const std::string& name, const std::string& path) {
        if (name == "fifo")
            return ::mkfifo(path.c_str(), 0666) == 0;
        if (name == "zeros") // a device that reads zeros without end
            return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
        if (name == "socket") {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // sun_path is a short fixed array that must also hold the terminating null; a longer
            // path counts as a file that cannot be made, and the case is skipped.
            if (path.size() >= sizeof address.sun_path)
                return false;
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool bound =
                ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            ::close(listener);
            // bind creates the socket's entry in the file system, and closing the descriptor does
            // not remove it, so the path still exists for the child.
            return bound;
        }
        // A regular file larger than the reader's memory, all zeros but its last line.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // The leading line feed ends the run of zeros, so that /P stands at the start of a line of
        // its own.
        const std::string last = "\n/P \"After\"\r\n";
        // ftruncate extends the file to 1 GiB without writing the zeros, and pwrite adds the last
        // line right behind them. The child may use only 768 MiB, so it cannot hold the file
        // whole. If open failed, the other two calls are not made.
        const bool made = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(kLargerThanTheChild)) == 0 &&
                          ::pwrite(fd, last.data(), last.size(), static_cast<off_t>(kLargerThanTheChild)) ==
                              static_cast<ssize_t>(last.size());
        ::close(fd);
        return made;
    }
};

TEST_P(CommandFileSpecial, IsReadToItsEndInBoundedMemoryOrNotAtAll) {
    const CommandFileCase& c = GetParam();
    // The system calls in Make create no parent directories, so the temporary directory has to
    // exist before them.
    WriteFile("C:\\WINDOWS\\TEMP\\placeholder", "");
    const std::string path = host::ResolvePath(std::string("C:\\WINDOWS\\TEMP\\") + c.name);
    if (!Make(c.name, path))
        GTEST_SKIP() << "this user cannot make " << c.name;
    // The printer is given ahead of the file option, so it remains as the answer if the file
    // contributes nothing. For the first case the child parses /P "Command Line" /A "fifo".
    orbtest::ChildProcess child(ORB_COMMAND_FILE_CHILD,
                                {std::string("/P \"Command Line\" /") + c.option + " \"" + c.name + "\""});
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.ReadLine(60000), std::string("printer ") + c.printer);
    EXPECT_EQ(child.Wait(), 0) << "no exception, no abort";
    // symlink_status looks at the entry itself without opening it, which works for a fifo or a
    // socket as well.
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path)), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Files, CommandFileSpecial,
                         ::testing::Values(CommandFileCase{"fifo", "A", "Command Line", true},
                                           CommandFileCase{"fifo", "F", "Command Line", true},
                                           CommandFileCase{"zeros", "F", "Command Line", true},
                                           CommandFileCase{"socket", "F", "Command Line", true},
                                           CommandFileCase{"large", "A", "After", true},
                                           CommandFileCase{"large", "F", "After", false}),
                         [](const auto& info) {
                             // The option is part of the test name because fifo and large occur
                             // twice, and GoogleTest requires unique names.
                             return std::string(info.param.name) + "_" + info.param.option;
                         });

// Parsing drops an incomplete /BE, so the writer never sees the flag. The full case also looks for
// the line end, which shows that /BE stands without a value.
TEST_F(CommandFileTest, BeReachesTheFileOnlyWithAllFourBValues) {
    CCommandLine full("/BE /BH \"h\" /BU \"u\" /BD \"d\" /BI \"i\"");
    ASSERT_EQ(full.WriteNewCommandFile(), 1);
    EXPECT_NE(Read(std::string(full.m_szCommandFileDir) + full.m_szFileName).find("/BE\r\n"),
              std::string::npos);
    CCommandLine partial("/BE /BH \"h\" /BU \"u\"");
    ASSERT_EQ(partial.WriteNewCommandFile(), 1);
    EXPECT_EQ(Read(std::string(partial.m_szCommandFileDir) + partial.m_szFileName).find("/BE"),
              std::string::npos);
}

// The bare name is enough to delete the file, and the second call returns 0 because the file is
// already gone.
TEST_F(CommandFileTest, DeleteLooksInTheCommandFileDirectory) {
    CCommandLine options;
    ASSERT_EQ(options.MakeCommandFile("P1", "LPT1:", "M1"), 1);
    const std::string name = options.m_szFileName;
    EXPECT_NE(Read(Temp(name)).find("/P \"P1\"\r\n/O \"LPT1:\"\r\n/M \"M1\"\r\n"), std::string::npos);
    EXPECT_EQ(options.DeleteCommandFile(name.c_str()), 1);
    EXPECT_EQ(options.DeleteCommandFile(name.c_str()), 0);
}

// This file goes to the system directory instead of the temporary one. The previous file is found
// through the Run value named after the printer, so that value has to be set before the second
// call.
TEST_F(CommandFileTest, RunCommandFileReplacesTheOneTheRunEntryNamed) {
    char system[host::MAX_PATH] = {};
    host::GetSystemDirectoryA(system, sizeof system);
    CCommandLine first;
    ASSERT_EQ(first.MakeRunCommandFile("Demo Printer", "SIM1:", "Model-1"), 1);
    const std::string old = std::string(system) + "\\" + first.m_szFileName;
    ASSERT_TRUE(Exists(old));
    SetString(host::HKEY_CURRENT_USER, "software\\Microsoft\\Windows\\CurrentVersion\\Run", "Demo Printer",
              ("C:\\Orb\\N_ORBIC1.EXE /A \"" + old + "\"").c_str());
    // A Run entry cannot make it delete a file that is not one of its own command files.
    WriteFile("C:\\keep.tmp", "x");
    SetString(host::HKEY_CURRENT_USER, "software\\Microsoft\\Windows\\CurrentVersion\\Run", "Other",
              "\"C:\\keep.tmp\"");

    CCommandLine second;
    ASSERT_EQ(second.MakeRunCommandFile("Demo Printer", "SIM1:", "Model-1"), 1);
    EXPECT_FALSE(Exists(old));
    EXPECT_TRUE(Exists(std::string(system) + "\\" + second.m_szFileName));
    // The printer "Other" has a Run value that names keep.tmp; making its command file must
    // succeed and leave that file alone.
    CCommandLine third;
    ASSERT_EQ(third.MakeRunCommandFile("Other", "", "Model-1"), 1);
    EXPECT_TRUE(Exists("C:\\keep.tmp"));
}

// The printer name leads to its driver and port, and the driver name leads to the registry key
// whose ModelID supplies the model. A port or model given as an option is not replaced by what is
// looked up.
TEST_F(CommandFileTest, ParsingCompletesDriverPortAndModel) {
    AddPrinter("Demo Printer", "SIM1:", "NORVA Demo");
    SetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Driver\\NORVA Demo", "ModelID", "Model-1");
    CCommandLine options("/P \"Demo Printer\"");
    EXPECT_STREQ(options.m_szDriverName, "NORVA Demo");
    EXPECT_STREQ(options.m_szPortName, "SIM1:");
    EXPECT_STREQ(options.m_szModelName, "Model-1");
    CCommandLine given("/P \"Demo Printer\" /O \"Ne01:\" /M \"Mine\"");
    EXPECT_STREQ(given.m_szPortName, "Ne01:");
    EXPECT_STREQ(given.m_szModelName, "Mine");
}

} // namespace
