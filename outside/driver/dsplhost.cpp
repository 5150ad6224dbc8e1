// dsplhost: the driver core stand-in. Renders one job through the rendering module.
#include "outside/driver/DriverCore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kUsage =
    "usage: dsplhost [--render DIR] [--repeat N] JOB DISPLAY-LIST\n"
    "\n"
    "Builds the driver core's record from the job description JOB, loads the rendering module,\n"
    "starts the document and plays DISPLAY-LIST band by band through the module's function table.\n"
    "Each call is appended to the file named by ORB_DRIVER_LOG. Exit status 0 when every call\n"
    "succeeded, 1 otherwise.\n"
    "\n"
    "  --render DIR  draw the pages with the raster drawing module and write them into DIR with the\n"
    "                page output module (RASTER.INI beside the job's configuration file), in the\n"
    "                job's output-format (png, pbm or pwg)\n"
    "  --repeat N    play each page N times over (for measurements: the list is read once)\n";

// Fails only when the file cannot be opened; an empty file gives an empty text and true. Binary
// mode keeps the line ends as they are.
bool ReadFile(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Returns the exit status, so that main can report and leave in one statement.
int Fail(const std::string& what) {
    std::fprintf(stderr, "dsplhost: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const char* renderFolder = nullptr;
    long repeat = 1;
    while (argc > 3 && (std::strcmp(argv[1], "--render") == 0 || std::strcmp(argv[1], "--repeat") == 0)) {
        if (std::strcmp(argv[1], "--render") == 0) {
            renderFolder = argv[2];
        } else {
            char* end = nullptr;
            repeat = std::strtol(argv[2], &end, 10);
            if (*end != '\0' || repeat < 1)
                return Fail(std::string("--repeat: not a count: ") + argv[2]);
        }
        argv += 2;
        argc -= 2;
    }
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    std::string jobText, listText, error;
    if (!ReadFile(argv[1], jobText))
        return Fail(std::string(argv[1]) + ": cannot read");
    if (!ReadFile(argv[2], listText))
        return Fail(std::string(argv[2]) + ": cannot read");
    const std::string jobPath = argv[1];
    const std::size_t separator = jobPath.find_last_of('/');
    const std::string folder =
        separator == std::string::npos ? std::string() : jobPath.substr(0, separator + 1);
    auto job = driver::ParseJobDescription(jobText, folder, error);
    if (!job)
        return Fail(jobPath + ": " + error);
    if (renderFolder != nullptr) {
        // The modules read where the pages go from the environment, as they read their other settings.
        const std::size_t slash = job->configPath.find_last_of("/\\");
        job->configPath =
            (slash == std::string::npos ? std::string() : job->configPath.substr(0, slash + 1)) +
            "RASTER.INI";
        if (setenv("ORB_DRIVER_PAGES", renderFolder, 1) != 0)
            return Fail("cannot set ORB_DRIVER_PAGES");
    }
    const auto list = driver::ParseDisplayList(listText, error);
    if (!list)
        return Fail(std::string(argv[2]) + ": " + error);
    auto core = driver::DriverCore::Load(*job, error);
    if (!core)
        return Fail(error);
    core->RepeatPages(static_cast<int>(repeat));
    if (core->Play(*list) == 0)
        return Fail("the document failed; see the call log");
    return 0;
}
