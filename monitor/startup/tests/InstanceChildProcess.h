// The copies in miniature (instance_child) that instance-table and cleanup tests start, and the
// "N_ORBS_" sections of another program that name their windows.
#pragma once

#include "host/base/Handle.h"
#include "host/kernel/FileMapping.h"
#include "host/window/WindowApi.h"
#include "testing/ChildProcess.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// A copy in miniature that registers a status window for a printer and runs until it is closed.
class InstanceChild {
public:
    InstanceChild(const std::string& printer, const char* user, const char* className = "InstanceChildClass",
                  std::vector<std::string> options = {})
        : process_(ORB_INSTANCE_CHILD, WithOptions({printer, user, className}, std::move(options))) {}
    // The child that only holds the table's lock.
    struct LockHolder {};
    explicit InstanceChild(LockHolder) : process_(ORB_INSTANCE_CHILD, {"--hold-lock"}) {}

    std::string Line() { return process_.ReadLine(); }

    // The line the child writes once registered: its registration result and its window.
    bool Ready(int& registered, host::HWND& window) {
        unsigned handle = 0;
        if (std::sscanf(process_.ReadLine().c_str(), "ready %d %u", &registered, &handle) != 2)
            return false;
        window = reinterpret_cast<host::HWND>(static_cast<host::UINT_PTR>(handle));
        return true;
    }
    void Kill() {
        process_.Kill();
        process_.Wait();
    }

    bool Running() { return !process_.Ended(); }

private:
    static std::vector<std::string> WithOptions(std::vector<std::string> arguments,
                                                std::vector<std::string> options) {
        arguments.insert(arguments.end(), options.begin(), options.end());
        return arguments;
    }

    orbtest::ChildProcess process_;
};

// A window handle as the 32-bit word the shared tables keep.
inline std::uint32_t Word(host::HWND window) {
    return static_cast<std::uint32_t>(reinterpret_cast<host::UINT_PTR>(window));
}

// A named section of another program whose first word names a window.
inline host::UniqueHandle MakeMapping(const char* name, std::uint32_t firstWord) {
    host::UniqueHandle mapping(
        host::CreateFileMappingA(host::INVALID_HANDLE_VALUE, nullptr, host::PAGE_READWRITE, 0, 4096, name));
    if (!mapping)
        return mapping;
    auto* words =
        static_cast<std::uint32_t*>(host::MapViewOfFile(mapping.get(), host::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (words == nullptr)
        return host::UniqueHandle();
    words[0] = firstWord;
    host::UnmapViewOfFile(words);
    return mapping;
}
