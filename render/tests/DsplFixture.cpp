// The rendering module tests' stand-in installation: a private root, call logs and golden files.
#include "render/tests/DsplFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dspltest {

namespace {

// A file that cannot be opened reads as an empty string, so a log that does not exist yet counts
// as empty.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The root member is built before this body runs, so its path is ready for use here. Forced
// results and allocation failures left in the environment are dropped, so that a test starts
// without them.
DsplFixture::DsplFixture() {
    logPath = root.path() + "/calls.log";
    jobPath = root.path() + "/job.data";
    setenv("ORB_DRIVER_LOG", logPath.c_str(), 1);
    setenv("ORB_DRIVER_JOB", jobPath.c_str(), 1);
    unsetenv("ORB_DRIVER_RESULTS");
    unsetenv("ORB_FAIL_GLOBALALLOC");
}

DsplFixture::~DsplFixture() {
    unsetenv("ORB_DRIVER_LOG");
    unsetenv("ORB_DRIVER_JOB");
    unsetenv("ORB_DRIVER_RESULTS");
    unsetenv("ORB_FAIL_GLOBALALLOC");
}

std::string DsplFixture::DriverFolder() {
    return ORB_DRIVER_DIR;
}

driver::JobDescription DsplFixture::Job(Changes changes, const std::string& config) {
    driver::JobDescription job = driver::DefaultJob(DriverFolder() + "/" + config);
    driver::SetJobKey(job, "page-width", "300");
    driver::SetJobKey(job, "page-height", "400");
    // Applied after the page size, so a change can replace the 300 or the 400. A refused key fails
    // the test, but the job is still returned.
    for (const auto& [key, value] : changes)
        EXPECT_TRUE(driver::SetJobKey(job, key, value)) << key << "=" << value;
    return job;
}

std::unique_ptr<driver::DriverCore> DsplFixture::Core(const driver::JobDescription& job) {
    std::string error;
    auto core = driver::DriverCore::Load(job, error);
    // A failed load is recorded without stopping the test, so callers get null and must check for
    // it before using the core.
    EXPECT_TRUE(core) << error;
    return core;
}

void DsplFixture::SetResults(const std::string& results) {
    setenv("ORB_DRIVER_RESULTS", results.c_str(), 1);
}

std::string DsplFixture::TakeLog() {
    std::string log = ReadText(logPath);
    // With the file gone, the next call returns just the lines written after this one.
    std::remove(logPath.c_str());
    return log;
}

void ExpectGolden(const std::string& name, const std::string& log) {
    const std::string path = std::string(ORB_GOLDEN_DIR) + "/" + name + ".log";
    // A run that rewrites the golden files compares nothing, so a changed log does not fail it.
    if (std::getenv("ORB_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << log;
        return;
    }
    EXPECT_EQ(log, ReadText(path)) << "golden file " << path << " (ORB_UPDATE_GOLDEN=1 rewrites it)";
}

} // namespace dspltest
