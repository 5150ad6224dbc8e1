// Tests of processes: exit codes, termination, opening by id, program look-up, reaping of ended children.
#include "host/kernel/Process.h"

#include "HelperProcess.h"
#include "host/base/LastError.h"
#include "host/kernel/Event.h"
#include "host/kernel/Wait.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

// Starts real child processes and checks what the host's process calls report about them. Where a
// child must still be running, the helper is told to hold a mutex, and the test goes on only after
// the helper's report file says "owned". RunToEnd wraps start, wait, exit code and closing of
// handles for the tests that need just an exit code. ProcessState reads /proc, so it sees a child
// independently of the host's own handles.
extern char** environ;

namespace host {
namespace {

TEST(Process, AnswersTheExitCodeOnceEnded) {
    orbtest::HelperProcess helper("exit 7");
    ASSERT_TRUE(helper.started());
    EXPECT_EQ(helper.Join(), 7u);
}

TEST(Process, IsStillActiveUntilTerminated) {
    orbtest::TempRoot root;
    orbtest::HelperProcess helper("hold-mutex m \"" + root.path() + "/owned\"");
    ASSERT_EQ(orbtest::AwaitReport(root.path() + "/owned"), "owned");
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(helper.handle(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(helper.handle(), 20), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateProcess(helper.handle(), 1234));
    // A Linux exit status carries only eight bits, in which 1234 would come back as 210, so the
    // full code has to be kept by the host.
    EXPECT_EQ(helper.Join(), 1234u);
    // Join has already seen the end, so this call meets an ended process and has to be refused.
    EXPECT_FALSE(TerminateProcess(helper.handle(), 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Process, OpenedByItsIdItCanBeWaitedFor) {
    orbtest::TempRoot root;
    orbtest::HelperProcess helper("hold-mutex m \"" + root.path() + "/owned\"");
    ASSERT_EQ(orbtest::AwaitReport(root.path() + "/owned"), "owned");
    UniqueHandle opened(OpenProcess(SYNCHRONIZE, FALSE, helper.processId()));
    ASSERT_TRUE(opened);
    // Nothing sets this event, so only the process can end the waits below, and the answer must be
    // its index, 1.
    UniqueHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HANDLE handles[] = {event.get(), opened.get()};
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 20), WAIT_TIMEOUT);
    TerminateProcess(helper.handle(), 3);
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 5000), WAIT_OBJECT_0 + 1);

    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Process, AProcessStartedOutsideTheHostCanBeOpenedAndWaitedFor) {
    char program[] = "/bin/sleep";
    char seconds[] = "30";
    char* argv[] = {program, seconds, nullptr};
    pid_t pid = 0;
    // Spawned directly rather than through CreateProcessA, so the host has no record of this child
    // when OpenProcess is given its id.
    ASSERT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
    UniqueHandle opened(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
    ASSERT_TRUE(opened);
    EXPECT_EQ(WaitForSingleObject(opened.get(), 20), WAIT_TIMEOUT);
    kill(pid, SIGKILL);
    // The killed child stays a zombie until waitpid below, so the wait has to notice the end of a
    // process that still has its id.
    EXPECT_EQ(WaitForSingleObject(opened.get(), 5000), WAIT_OBJECT_0);
    int status = 0;
    // Collecting the status works only once: had the host taken it, waitpid would answer -1.
    EXPECT_EQ(waitpid(pid, &status, 0), pid) << "the host must not reap a child it did not start";
}

// Starts a program, waits for it and answers its exit code (WAIT_FAILED when it could not start).
DWORD RunToEnd(LPCSTR application, std::string commandLine, LPCSTR directory) {
    // The command line is taken by value because CreateProcessA wants a writable buffer.
    PROCESS_INFORMATION information{};
    if (!CreateProcessA(application, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory,
                        nullptr, &information))
        return WAIT_FAILED;
    // The result is not looked at: a program still running after ten seconds yields STILL_ACTIVE,
    // which then fails the caller's comparison.
    WaitForSingleObject(information.hProcess, 10000);
    DWORD code = WAIT_FAILED;
    GetExitCodeProcess(information.hProcess, &code);
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);
    return code;
}

TEST(Process, ProgramIsTheApplicationNameOrTheFirstToken) {
    const std::string withExe = orbtest::HelperProcess::Program() + ".EXE";
    // With an application name given, "anything" merely fills the place of the program's name and
    // "exit 5" are the arguments. The helper is found although .EXE was added to its path.
    EXPECT_EQ(RunToEnd(withExe.c_str(), "anything exit 5", nullptr), 5u);

    PROCESS_INFORMATION information{};
    // The quotes keep the path with its space together as the first token.
    std::string missing = "\"/nonexistent dir/orbmon.exe\" /MON";
    EXPECT_FALSE(CreateProcessA(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                nullptr, &information));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The program exists this time, so the failure can come only from the directory and needs its
    // own error code.
    std::string helper = orbtest::HelperProcess::QuotedProgram() + " exit 0";
    EXPECT_FALSE(CreateProcessA(nullptr, helper.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                "/nonexistent dir", nullptr, &information));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(Process, AProgramOnTheVirtualDriveIsFoundByItsWindowsPath) {
    orbtest::TempRoot root;
    const std::string directory = root.path() + "/drive_c/Orb";
    ASSERT_EQ(mkdir((root.path() + "/drive_c").c_str(), 0755) + mkdir(directory.c_str(), 0755), 0);
    {
        // The block closes the copy before it is run, since Linux refuses to execute a file that
        // is open for writing.
        std::ifstream in(orbtest::HelperProcess::Program(), std::ios::binary);
        std::ofstream out(directory + "/n_orbic1", std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(chmod((directory + "/n_orbic1").c_str(), 0755), 0);
    // The path differs from the file drive_c/Orb/n_orbic1 in case and by its .EXE, and must still
    // lead to it.
    EXPECT_EQ(RunToEnd(nullptr, "C:\\ORB\\N_ORBIC1.EXE exit 4", "C:\\"), 4u);
}

// The state letter of /proc/PID/stat ('Z' for a zombie), or 0 when the process is gone.
char ProcessState(DWORD processId) {
    std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    // The program name stands in parentheses and may itself hold spaces or a ')', so the last one
    // counts: in "42 (a) b) Z 1" it is at index 8 and the state at 10.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

TEST(Process, AnEndedChildIsReapedEvenWithItsHandlesClosed) {
    std::string commandLine = orbtest::HelperProcess::QuotedProgram() + " exit 0";
    PROCESS_INFORMATION information{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               nullptr, &information));
    // With both handles closed before the end is awaited, no later call on them can cause the
    // reaping.
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);
    char state = 'R';
    // Polls for about five seconds at most. A zombie still has its /proc entry and reads 'Z', so
    // only a reaped child ends the loop early.
    for (int i = 0; i < 1000 && state != 0; ++i) {
        Sleep(5);
        state = ProcessState(information.dwProcessId);
    }
    EXPECT_EQ(state, 0) << "the ended child is left as a zombie";
}

TEST(Process, TheEnvironmentBlockAndDirectoryReachTheChild) {
    orbtest::TempRoot root;
    const std::string report = "report";
    std::string commandLine = orbtest::HelperProcess::QuotedProgram() + " command-line " + report;
    // Each entry ends with a NUL and an empty string ends the block; the literal's own final NUL
    // supplies that second one.
    const char block[] = "ORB_TEST_ONLY=1\0PATH=/usr/bin:/bin\0";
    PROCESS_INFORMATION information{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                               const_cast<char*>(block), root.path().c_str(), nullptr, &information));
    EXPECT_EQ(WaitForSingleObject(information.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);
    // Written relative to the directory given; the exact text arrived although the block did not carry it.
    const std::string written = orbtest::AwaitReport(root.path() + "/" + report);
    // Compares up to the first NUL, or the whole report if it has none.
    EXPECT_EQ(written.substr(0, written.find('\0')), commandLine);
}

} // namespace
} // namespace host
