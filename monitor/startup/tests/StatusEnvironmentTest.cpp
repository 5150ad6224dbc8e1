// Tests of the status environment: the profile, the target look-up and the trace it carries.
#include "monitor/startup/StatusEnvironmentFromProfile.h"

#include "StartupFixture.h"
#include "monitor/bidi/CTraceScope.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/TargetEntries.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Builds a status environment from a printer profile and checks what it hands on: the language
// section, the names and key paths, a target look-up and a trace. The target entry is created
// first, because the look-up must later answer with that same key. The trace is tried with the
// mask at 0 and at 1, and the log file is then read back.
TEST_F(StartupFixture, StatusEnvironmentCarriesTheProfileTheTargetLookupAndTheTrace) {
    WriteFile("C:\\Orb\\model.ini", "[Language]\r\nEnglish=9,1\r\n[English]\r\nResDll=orben.dll\r\n");
    WriteFile("C:\\Orb\\orben.dll", "x");
    AddPrinter("Demo Printer", "SIM1:");
    char key[host::MAX_PATH] = {};
    ASSERT_EQ(GetTargetKey("Demo Printer", "SIM1:", "M", key, sizeof key), 2);

    CPrinterProfile profile;
    std::strcpy(profile.m_szPrinterName, "Demo Printer");
    std::strcpy(profile.m_szPortName, "SIM1:");
    std::strcpy(profile.m_szProfilePath, "C:\\Orb\\model.ini");
    profile.SetTarget(key, "software\\NORVA\\ORB3\\Driver\\NORVA Demo");
    const auto environment = MakeStatusEnvironment(profile);
    EXPECT_EQ(environment->languageSection, "English");
    EXPECT_EQ(environment->printerName, "Demo Printer");
    EXPECT_EQ(environment->targetKeyPath, key);
    EXPECT_EQ(environment->driverKeyPath, "software\\NORVA\\ORB3\\Driver\\NORVA Demo");

    std::string found;
    EXPECT_EQ(environment->findTarget("demo printer", false, found), 0);
    EXPECT_EQ(found, key);
    // The list exists by now, so an unknown printer answers 1, the code for no such entry.
    EXPECT_EQ(environment->findTarget("Other", false, found), 1);

    EXPECT_EQ(environment->trace->Open("Off::Scope"), nullptr); // the trace mask is 0
    SetTraceMask(1);
    {
        // The inner block destroys the scope before the log is opened for reading.
        auto scope = environment->trace->Open("CStatusInfo::Test");
        ASSERT_NE(scope, nullptr);
        scope->Line("value : 5\n");
    }
    SetTraceMask(0);
    // Binary mode keeps the CR LF pairs that the checks look for, although the line was handed
    // over with a bare line feed.
    std::ifstream in(host::ResolvePath("C:\\ORB3.LOG"), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find(".0: CStatusInfo::Test\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(".0:   value : 5\r\n"), std::string::npos) << log;
}

} // namespace
