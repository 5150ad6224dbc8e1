// A stand-in driver installation for the rendering module's tests: a private root, the call log, the
// results the modules answer, and a driver core that loads dsplmod from the built driver folder.
#pragma once

#include "outside/driver/DriverCore.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace dspltest {

using Changes = std::initializer_list<std::pair<const char*, const char*>>;

class DsplFixture : public ::testing::Test {
protected:
    DsplFixture();
    ~DsplFixture() override;

    // A small job (300 x 400 pixels, A4, 600 dpi, model 1) with `changes` (job keys).
    driver::JobDescription Job(Changes changes = {}, const std::string& config = "ORBDRV.INI");
    // A driver core for the job; fails the test when the modules cannot be loaded.
    std::unique_ptr<driver::DriverCore> Core(const driver::JobDescription& job);
    // The results the stand-in modules answer (ORB_DRIVER_RESULTS).
    void SetResults(const std::string& results);
    // The call log so far; clears it.
    std::string TakeLog();
    // The folder of the built driver.
    static std::string DriverFolder();

    orbtest::TempRoot root;
    std::string logPath;
    std::string jobPath;
};

// Compares `log` with the golden file NAME.log; with ORB_UPDATE_GOLDEN set, writes it instead.
void ExpectGolden(const std::string& name, const std::string& log);

} // namespace dspltest
