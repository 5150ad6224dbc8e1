// Mutated .reg files: the importer never fails other than by a reported line, and whatever registry it
// leaves (all of a good file, the part before the fault of a bad one) exports to a text that imports
// back to the very same registry.
#include "tools/orbreg/KeyAddress.h"
#include "tools/orbreg/KeyTree.h"
#include "tools/orbreg/RegImport.h"

#include "testing/FuzzIterations.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace orbreg {
namespace {

const char* const kSeeds[] = {
    "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Norva\\ORB3]\n@=\"x\"\n\"log\"=dword:0000001f\n"
    "\"Path\"=\"C:\\\\ORB3 \\\"q\\\"\"\n\"b\"=hex:01,02,\\\n  03,04\n[-HKLM\\Software\\Gone]\n",
    "Windows Registry Editor Version 5.00\r\n\r\n[HKCU\\Software\\A\\B]\r\n\"m\"=hex(7):61,00,00,00,00,00\r\n"
    "\"e\"=hex(2):25,00,41,00,25,00,00,00\r\n\"d\"=-\r\n; comment\r\n",
    "REGEDIT4\n[HKLM\\S\\\x95\\]\n\"\x95\\\"=\"\x83\x41\x83\x61\"\n\"n\"=hex(0):\n\"t\"=hex(20000):ff\n",
};

// A few edits after the header line (a broken header only ever gives the one answer).
std::string Mutate(std::string text, std::mt19937& random) {
    static const char kInteresting[] = "[]\"\\=\n,:-@;\x81\x5c\x95\r \t0fx";
    const size_t body = text.find('\n') + 1;
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < edits && text.size() > body; ++i) {
        const size_t at = body + random() % (text.size() - body);
        switch (random() % 9) {
        case 0:
        case 1:
            text[at] = static_cast<char>(random() % 256);
            break;
        case 2:
        case 3:
            text.insert(at, 1, kInteresting[random() % (sizeof kInteresting - 1)]);
            break;
        case 4:
        case 5:
            text.erase(at, 1 + random() % 8);
            break;
        case 6:
        case 7:
            text.insert(at, text.substr(body + random() % (text.size() - body), 1 + random() % 16));
            break;
        default:
            text.resize(at);
            break;
        }
    }
    return text;
}

std::string ExportAll() {
    std::string text = "REGEDIT4\n\n";
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        KeyAddress address;
        ParseKeyAddress(root, address);
        EXPECT_EQ(ExportKeyTree(address, text), host::ERROR_SUCCESS);
    }
    return text;
}

// Empties both stores in place (a new store per round would spend the time creating databases).
void ClearAll() {
    for (host::HKEY root : {host::HKEY_LOCAL_MACHINE, host::HKEY_CURRENT_USER}) {
        char name[host::MAX_KEY_NAME_LENGTH + 1];
        while (host::RegEnumKeyA(root, 0, name, sizeof name) == host::ERROR_SUCCESS)
            ASSERT_EQ(DeleteKeyTree(root, name), host::ERROR_SUCCESS) << name;
        std::string value(host::MAX_VALUE_NAME_LENGTH + 1, '\0');
        for (host::DWORD chars = static_cast<host::DWORD>(value.size());
             host::RegEnumValueA(root, 0, value.data(), &chars, nullptr, nullptr, nullptr, nullptr) ==
             host::ERROR_SUCCESS;
             chars = static_cast<host::DWORD>(value.size()))
            ASSERT_EQ(host::RegDeleteValueA(root, value.c_str()), host::ERROR_SUCCESS);
    }
}

TEST(RegImportFuzz, WhatItLeavesRoundTripsAndFaultsNameALine) {
    std::mt19937 random(20261218);
    orbtest::TempRoot root;
    int accepted = 0;
    for (int round = 0, rounds = orbtest::FuzzIterations(1000); round < rounds; ++round) {
        setenv("ORB_CODEPAGE", round % 2 ? "932" : "1252", 1);
        const std::string text = Mutate(kSeeds[round % std::size(kSeeds)], random);
        std::string error;
        if (ImportRegText(text, error))
            ++accepted;
        else
            EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        const std::string exported = ExportAll();
        ClearAll();
        ASSERT_TRUE(ImportRegText(exported, error)) << error << "\n" << exported;
        EXPECT_EQ(ExportAll(), exported) << "from:\n" << text;
        ClearAll(); // in the code page the names were made in
    }
    unsetenv("ORB_CODEPAGE");
    EXPECT_GT(accepted, 60) << "the mutations should leave many files valid";
}

} // namespace
} // namespace orbreg
