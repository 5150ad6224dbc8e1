// A private installation for start-up tests: printers in the spooler, driver keys, a model profile.
#pragma once

#include "host/base/Files.h"
#include "host/base/Paths.h"
#include "host/base/Profile.h"
#include "host/registry/Registry.h"
#include "host/spooler/Spooler.h"
#include "monitor/startup/CRegistryKey.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// Base for the start-up tests. GoogleTest builds a new object for each test, so each one gets its
// own root. Derived classes add their files and keys in SetUp.
class StartupFixture : public ::testing::Test {
protected:
    // The default driver is the one whose keys several fixtures set up; pass another to get a
    // printer without them. Closing the handle does not remove the printer from the spooler.
    void AddPrinter(const char* name, const char* port, const char* driver = "NORVA Demo") {
        host::PRINTER_INFO_2A info = {};
        info.pPrinterName = const_cast<char*>(name);
        info.pPortName = const_cast<char*>(port);
        info.pDriverName = const_cast<char*>(driver);
        host::HANDLE printer = host::AddPrinterA(nullptr, 2, reinterpret_cast<host::LPBYTE>(&info));
        ASSERT_NE(printer, nullptr) << name;
        host::ClosePrinter(printer);
    }

    void RemovePrinter(const char* name) {
        host::HANDLE printer = nullptr;
        ASSERT_TRUE(host::OpenPrinterA(name, &printer, nullptr));
        // Deleting works through an open handle, and that handle still has to be closed
        // afterwards.
        host::DeletePrinter(printer);
        host::ClosePrinter(printer);
    }

    static void SetString(host::HKEY root, const std::string& key, const char* name, const char* value) {
        // The third argument makes a missing key come into being. GetString leaves it out, so that
        // a read never creates what a test expects to be absent.
        CRegistryKey k(root, key.c_str(), 1);
        ASSERT_TRUE(k.IsOpen()) << key;
        ASSERT_EQ(k.WriteString(name, value), host::ERROR_SUCCESS);
    }

    static std::string GetString(host::HKEY root, const std::string& key, const char* name) {
        CRegistryKey k(root, key.c_str());
        return k.ReadString(name, "<missing>");
    }

    // Writes a file of the virtual drive with the given text.
    static void WriteFile(const char* windowsPath, const std::string& text) {
        const std::string path = host::ResolvePath(windowsPath);
        const auto split = path.find_last_of('/');
        // The stream does not create directories, so the parent must exist before the file is
        // opened: "C:\Orb\model.ini" needs "C:\Orb".
        host::EnsureDirectory(
            std::string(windowsPath).substr(0, std::string(windowsPath).find_last_of('\\')));
        // Binary mode keeps the \r\n in the texts exactly as given, and an existing file is
        // replaced.
        std::ofstream out(path, std::ios::binary);
        out << text;
        ASSERT_TRUE(out.good()) << path;
        (void)split;
    }

    static bool Exists(const std::string& windowsPath) {
        std::ifstream in(host::ResolvePath(windowsPath));
        return in.good();
    }

    orbtest::TempRoot root;
};
