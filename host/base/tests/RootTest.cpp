// Tests of where each kind of state lands for each form of installation.
#include "host/base/Root.h"

#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace host {
namespace {

namespace fs = std::filesystem;

// Where each kind of state goes, by the installation's form. A scratch directory holds the candidates:
// "self" (ORB_ROOT), "xdg" (XDG_DATA_HOME), "home", "machine" (ORB_MACHINE_ROOT) and "runtime"
// (ORB_RUNTIME_ROOT); a case names which exist and where each kind of state must land.
struct PlacementCase {
    const char* name;
    bool selfContained;   // ORB_ROOT set
    bool xdgSet;          // XDG_DATA_HOME set
    bool machineExists;   // the package made the machine's directory
    bool runtimeExists;   // and the runtime directory
    const char* registry; // RootSubdirectory("registry"), relative to the scratch directory
    const char* run;
    const char* spool;
    const char* drive;
    const char* userRegistry; // UserSubdirectory("registry")
};

const PlacementCase kPlacements[] = {
    {"SelfContainedKeepsEverythingBelowTheRoot", true, true, true, true, "self/registry", "self/run",
     "self/spool", "self/drive_c", "self/registry"},
    {"WithoutMachineDirectoryTheUsersDataHoldsAll", false, true, false, false, "xdg/orb/registry",
     "xdg/orb/run", "xdg/orb/spool", "xdg/orb/drive_c", "xdg/orb/registry"},
    {"WithoutXdgTheHomesLocalShareHoldsIt", false, false, false, false, "home/.local/share/orb/registry",
     "home/.local/share/orb/run", "home/.local/share/orb/spool", "home/.local/share/orb/drive_c",
     "home/.local/share/orb/registry"},
    {"MachineWideSharesRegistrySpoolAndRuntime", false, true, true, true, "machine/registry", "runtime",
     "machine/spool", "xdg/orb/drive_c", "xdg/orb/registry"},
    {"MachineWideWithoutRuntimeKeepsObjectsInTheMachineDirectory", false, true, true, false,
     "machine/registry", "machine/run", "machine/spool", "xdg/orb/drive_c", "xdg/orb/registry"},
};

class RootPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(RootPlacement, PutsEachKindOfStateInItsPlace) {
    const PlacementCase& c = GetParam();
    orbtest::TempRoot scratch; // its directory holds the candidates; ORB_ROOT is set per case below
    const std::string base = scratch.path();
    orbtest::ScopedEnvironment env;
    env.Set("ORB_ROOT", c.selfContained ? (base + "/self").c_str() : nullptr);
    env.Set("XDG_DATA_HOME", c.xdgSet ? (base + "/xdg").c_str() : nullptr);
    env.Set("HOME", (base + "/home").c_str());
    env.Set("ORB_MACHINE_ROOT", (base + "/machine").c_str());
    env.Set("ORB_RUNTIME_ROOT", (base + "/runtime").c_str());
    if (c.machineExists)
        fs::create_directories(base + "/machine");
    if (c.runtimeExists)
        fs::create_directories(base + "/runtime");

    EXPECT_EQ(RootSubdirectory("registry"), base + "/" + c.registry);
    EXPECT_EQ(RootSubdirectory("run"), base + "/" + c.run);
    EXPECT_EQ(RootSubdirectory("spool"), base + "/" + c.spool);
    EXPECT_EQ(RootSubdirectory("drive_c"), base + "/" + c.drive);
    EXPECT_EQ(UserSubdirectory("registry"), base + "/" + c.userRegistry);
    EXPECT_TRUE(fs::is_directory(base + "/" + c.run)) << "made when missing";
    EXPECT_EQ(MachineRoot().empty(), c.selfContained || !c.machineExists);
}

INSTANTIATE_TEST_SUITE_P(Cases, RootPlacement, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Root, ARelativeXdgDataHomeIsIgnored) {
    orbtest::TempRoot scratch;
    orbtest::ScopedEnvironment env;
    env.Set("ORB_ROOT", nullptr);
    env.Set("ORB_MACHINE_ROOT", (scratch.path() + "/none").c_str());
    env.Set("XDG_DATA_HOME", "relative/data");
    env.Set("HOME", scratch.path().c_str());
    EXPECT_EQ(InstallRoot(), scratch.path() + "/.local/share/orb");
}

} // namespace
} // namespace host
