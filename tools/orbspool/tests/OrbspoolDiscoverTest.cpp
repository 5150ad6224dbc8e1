// orbspool discover against net-snmp's snmpd serving a printer: the model from its device ID, the
// generic profile under that name, and a status the monitor's model check lets through.
#include "outside/twapi/tests/SnmpdPeer.h"

#include "host/base/Profile.h"
#include "host/registry/Registry.h"
#include "testing/RunProgram.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::string ReadString(const std::string& path, const char* name) {
    char text[512] = {};
    host::DWORD size = sizeof text;
    host::RegGetValueA(host::HKEY_LOCAL_MACHINE, path.c_str(), name, host::RRF_RT_REG_SZ, nullptr, text,
                       &size);
    return text;
}

TEST(OrbspoolDiscover, APrinterOfNoSuiteModelGetsItsModelAndAGenericProfile) {
    orbtest::TempRoot root;
    setenv("ORB_LIBRARY_PATH", TWAPI_DIRECTORY, 1);
    twapitest::SnmpdPeer agent(root.path(), twapitest::ReadyPrinterFixture());
    ASSERT_TRUE(agent.running());
    const orbtest::ProgramRun run =
        orbtest::RunProgram(ORBSPOOL_PROGRAM, {"discover", "Office Laser", "--device", agent.Device()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Laser 9000\n") << "the MDL of the printer's device ID";
    EXPECT_EQ(orbtest::RunProgram(ORBSPOOL_PROGRAM, {"list"}).out,
              "Office Laser\tOFFICELASER:\tGeneric Laser 9000\tready\t0\n");
    EXPECT_EQ(ReadString("software\\NORVA\\ORB3\\Driver\\Generic Laser 9000", "ModelID"), "Laser 9000");
    const std::string profile = ReadString("software\\NORVA\\ORB3\\Profile", "Laser 9000");
    ASSERT_FALSE(profile.empty());
    char library[64] = {};
    host::GetPrivateProfileStringA("English", "ResDll", "", library, sizeof library, profile.c_str());
    EXPECT_STREQ(library, "ORBEN.DLL") << "texts and pictures of the suite's resource library";
    char trays[8] = {};
    host::GetPrivateProfileStringA("Laser 9000", "MaxCaset", "", trays, sizeof trays, profile.c_str());
    EXPECT_STREQ(trays, "2") << "the model's section";

    // The status thread compares the device's model with the one the monitor takes from the driver.
    const orbtest::ProgramRun status = orbtest::RunProgram(
        ORBSTAT_PROGRAM,
        {"Office Laser", "--model",
         ReadString("software\\NORVA\\ORB3\\Driver\\Generic Laser 9000", "ModelID"), "--poll", "200"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(status.out.rfind("status=1000 decoded=1", 0), 0u)
        << "not 40, Different Printer Model: " << status.out;
}

TEST(OrbspoolDiscover, ADeviceThatDoesNotAnswerAddsNoPrinter) {
    orbtest::TempRoot root;
    setenv("ORB_LIBRARY_PATH", TWAPI_DIRECTORY, 1);
    const orbtest::ProgramRun run =
        orbtest::RunProgram(ORBSPOOL_PROGRAM, {"discover", "Gone", "--device", "snmp:127.0.0.1:9/public"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("orbspool: snmp:127.0.0.1:9/public: the device gives no device ID", 0), 0u)
        << run.err;
    EXPECT_EQ(orbtest::RunProgram(ORBSPOOL_PROGRAM, {"list"}).out, "");
}

} // namespace
