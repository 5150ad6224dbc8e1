// A test's private installation root: a fresh directory ORB_ROOT points at while it lives.
#include "testing/TempRoot.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace orbtest {

TempRoot::TempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orbtest.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("TempRoot: mkdtemp failed");
    path_ = pattern;
    // hadPrevious_ tells a variable set to "" from an unset one.
    if (const char* old = std::getenv("ORB_ROOT")) {
        previous_ = old;
        hadPrevious_ = true;
    }
    setenv("ORB_ROOT", path_.c_str(), 1);
}

TempRoot::~TempRoot() {
    if (hadPrevious_)
        setenv("ORB_ROOT", previous_.c_str(), 1);
    else
        unsetenv("ORB_ROOT");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace orbtest
