// Many processes on one store: creation is decided once, and no process's writes are lost.
#include "host/registry/Registry.h"

#include "testing/TempRoot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace host {
namespace {

// The key number takes part in two encodings: one byte in the racer's report, so kKeys may not
// exceed 256, and the last three digits of a mark, so it may not exceed 1000 either.
constexpr int kProcesses = 16;
constexpr int kKeys = 50;

std::string KeyPath(int key) {
    return "Software\\Race\\K" + std::to_string(key);
}
std::string ValueName(int process) {
    return "p" + std::to_string(process);
}

// One racer: creates every key, reports through its pipe the keys it was told are new, and writes its
// own value into each. Its exit code counts its failures.
[[noreturn]] void Race(int process, int startFd, int reportFd) {
    char go = 0;
    // No byte is ever sent on this pipe. The read blocks until every write end is closed, so the
    // racers wait here until the parent has forked the last one. Exit code 100 lies above the cap
    // on counted failures and so marks a racer that never started.
    if (read(startFd, &go, 1) < 0) // returns at end of file, when the parent lets all start at once
        _exit(100);
    int failures = 0;
    for (int key = 0; key < kKeys; ++key) {
        HKEY handle = nullptr;
        DWORD disposition = 0;
        // All racers walk the same keys in the same order, so they collide on each creation, and
        // on the parents "Software" and "Race" at the first.
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, KeyPath(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &handle, &disposition) != ERROR_SUCCESS) {
            ++failures;
            // Without a handle there is nothing to write through or to close, so the key counts as
            // one failure.
            continue;
        }
        if (disposition == REG_CREATED_NEW_KEY) {
            // One byte per key is at most 50 bytes per racer, which a pipe holds unread. A racer
            // therefore does not block here while the parent is still draining another racer's
            // pipe.
            const unsigned char report = static_cast<unsigned char>(key);
            if (write(reportFd, &report, 1) != 1)
                ++failures;
        }
        // The mark tells writer and key apart: process 3 writes 3007 into key 7. A value that
        // landed in the wrong key or under the wrong name would show in the parent's check.
        const DWORD mark = static_cast<DWORD>(process * 1000 + key);
        if (RegSetValueExA(handle, ValueName(process).c_str(), 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&mark), sizeof mark) != ERROR_SUCCESS)
            ++failures;
        if (RegCloseKey(handle) != ERROR_SUCCESS)
            ++failures;
    }
    // An exit status keeps only eight bits, so a large count could wrap round to 0; the cap
    // prevents that. _exit also ends the child without running the destructors of objects copied
    // from the parent, such as the TempRoot.
    _exit(failures > 99 ? 99 : failures);
}

// Runs in three stages: fork all racers and release them together, collect their reports and exit
// codes, then read the store back in the parent and compare it with what the racers must have
// written.
TEST(RegistryRace, EveryKeyIsNewToExactlyOneCreatorAndNoValueIsLost) {
    orbtest::TempRoot root;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    std::vector<int> reports;
    for (int process = 0; process < kProcesses; ++process) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A racer that kept its inherited write end would hold its own start pipe open and
            // wait forever.
            close(start[1]);
            close(report[0]);
            Race(process, start[0], report[1]);
        }
        // The parent's copy has to go before the next fork. Otherwise the parent, or a later racer
        // that inherited it, would keep the pipe open and delay the end of file the collecting
        // loop waits for.
        close(report[1]);
        children.push_back(child);
        reports.push_back(report[0]);
    }
    close(start[0]);
    close(start[1]); // every racer starts now

    std::vector<int> creators(kKeys, 0);
    for (int fd : reports) {
        unsigned char key = 0;
        // The loop ends when the racer has exited and its write end is closed, so draining the
        // pipes also waits for the racers.
        while (read(fd, &key, 1) == 1)
            if (key < kKeys)
                ++creators[key];
        close(fd);
    }
    // Each child is waited for by its own pid. One killed by a signal fails WIFEXITED, since it
    // has no exit code to judge.
    for (size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "racer " << i << " saw failures";
    }
    // A count of 0 means no racer was told it made the key; 2 or more means several were told so
    // for the same key.
    for (int key = 0; key < kKeys; ++key)
        EXPECT_EQ(creators[key], 1) << "key " << key << " was reported new " << creators[key] << " times";

    for (int key = 0; key < kKeys; ++key) {
        HKEY handle = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath(key).c_str(), 0, KEY_READ, &handle),
                  ERROR_SUCCESS);
        DWORD values = 0;
        ASSERT_EQ(RegQueryInfoKeyA(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                   nullptr, nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        // A count below 16 means a racer's value was lost. The loop below then checks that each
        // value still holds its own writer's mark.
        EXPECT_EQ(values, static_cast<DWORD>(kProcesses)) << KeyPath(key);
        for (int process = 0; process < kProcesses; ++process) {
            DWORD mark = 0, size = sizeof mark;
            ASSERT_EQ(RegQueryValueExA(handle, ValueName(process).c_str(), nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(&mark), &size),
                      ERROR_SUCCESS);
            EXPECT_EQ(mark, static_cast<DWORD>(process * 1000 + key));
        }
        RegCloseKey(handle);
    }
    HKEY race = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Race", 0, KEY_READ, &race), ERROR_SUCCESS);
    DWORD subKeys = 0;
    ASSERT_EQ(RegQueryInfoKeyA(race, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // More than 50 would mean that racing creators had stored the same name twice under one
    // parent.
    EXPECT_EQ(subKeys, static_cast<DWORD>(kKeys));
    RegCloseKey(race);

    // And the database file itself is sound.
    sqlite3* db = nullptr;
    // The store is opened here through SQLite itself, past the registry functions, and only for
    // reading.
    const std::string file = root.path() + "/registry/machine.db";
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(check);
    sqlite3_close(db);
}

// All threads write through one handle into one key, each under names of its own, such as "t3v7"
// with mark 3007.
TEST(RegistryRace, ThreadsOfOneProcessShareTheStore) {
    orbtest::TempRoot root;
    constexpr int kThreads = 8;
    constexpr int kValues = 40;
    HKEY shared = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Threads", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &shared, nullptr),
              ERROR_SUCCESS);
    // Each thread counts in its own element, so the counters need no lock; the main thread reads
    // them only after the joins.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kValues; ++i) {
                const std::string name = "t" + std::to_string(t) + "v" + std::to_string(i);
                const DWORD mark = static_cast<DWORD>(t * 1000 + i);
                if (RegSetValueExA(shared, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mark),
                                   sizeof mark) != ERROR_SUCCESS)
                    ++failures[t];
                DWORD values = 0; // readers run between the writers
                // After its write number i the thread has stored i + 1 values itself, and the
                // others can only add to the count. After the third write (i = 2) any answer below
                // 3 means a finished write was not seen.
                if (RegQueryInfoKeyA(shared, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                     nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
                    values < static_cast<DWORD>(i + 1))
                    ++failures[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(shared, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, static_cast<DWORD>(kThreads * kValues));
    RegCloseKey(shared);
}

// The handle is opened before the fork and the key is deleted by path in the child, so the parent
// learns of the deletion only from the store.
TEST(RegistryRace, KeyDeletedByAnotherProcessAnswersKeyDeleted) {
    orbtest::TempRoot root;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Doomed", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Doomed") == ERROR_SUCCESS ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const DWORD one = 1;
    // The handle itself is still valid here, so the answer is ERROR_KEY_DELETED and not
    // ERROR_INVALID_HANDLE, and closing it succeeds.
    EXPECT_EQ(RegSetValueExA(key, "n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// Answers read before another process writes are not served after it: a changed value, a key made
// where none was found, a key deleted.
TEST(RegistryRace, WhatAnotherProcessWroteIsReadAtTheNextOpen) {
    orbtest::TempRoot root;
    // Opens the key anew on each call, because the test is about what a fresh open sees. A failed
    // open returns its own code, which tells a missing key from a missing value.
    const auto readMark = [](const char* path, DWORD& mark) {
        HKEY key = nullptr;
        LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
        if (result != ERROR_SUCCESS)
            return result;
        DWORD size = sizeof mark;
        result = RegQueryValueExA(key, "mark", nullptr, nullptr, reinterpret_cast<BYTE*>(&mark), &size);
        RegCloseKey(key);
        return result;
    };
    const auto writeMark = [](const char* path, DWORD mark) {
        HKEY key = nullptr;
        LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (result == ERROR_SUCCESS)
            result =
                RegSetValueExA(key, "mark", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mark), sizeof mark);
        // The result of the close is dropped, so the caller gets the code of the create or the
        // write that failed.
        RegCloseKey(key);
        return result;
    };
    ASSERT_EQ(writeMark("Software\\Changed", 1), ERROR_SUCCESS);
    ASSERT_EQ(writeMark("Software\\Deleted", 1), ERROR_SUCCESS);
    DWORD mark = 0;
    // These reads come before the fork so that this process has already had an answer for each
    // path, the "not found" of Made included. Without them the later reads could not show that an
    // old answer was replaced.
    ASSERT_EQ(readMark("Software\\Changed", mark), ERROR_SUCCESS);
    ASSERT_EQ(readMark("Software\\Deleted", mark), ERROR_SUCCESS);
    ASSERT_EQ(readMark("Software\\Made", mark), ERROR_FILE_NOT_FOUND);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The && chain stops at the first failure, and the exit code then reports the whole child
        // as failed.
        const bool done = writeMark("Software\\Changed", 2) == ERROR_SUCCESS &&
                          writeMark("Software\\Made", 3) == ERROR_SUCCESS &&
                          RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Deleted") == ERROR_SUCCESS;
        _exit(done ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readMark("Software\\Changed", mark), ERROR_SUCCESS);
    EXPECT_EQ(mark, 2u);
    EXPECT_EQ(readMark("Software\\Made", mark), ERROR_SUCCESS);
    EXPECT_EQ(mark, 3u);
    EXPECT_EQ(readMark("Software\\Deleted", mark), ERROR_FILE_NOT_FOUND);
}

// The child uses the handle number it inherited without opening the key again. Its write must
// reach the same store, where the parent reads it back through its own copy of the handle.
TEST(RegistryRace, KeyOpenedBeforeForkServesTheChild) {
    orbtest::TempRoot root;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Forked", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const DWORD mark = 77;
        _exit(RegSetValueExA(key, "child", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mark), sizeof mark) ==
                      ERROR_SUCCESS
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    DWORD mark = 0, size = sizeof mark;
    EXPECT_EQ(RegQueryValueExA(key, "child", nullptr, nullptr, reinterpret_cast<BYTE*>(&mark), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(mark, 77u);
    RegCloseKey(key);
}

} // namespace
} // namespace host
