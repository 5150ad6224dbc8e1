// A private installation root for one test: ORB_ROOT points into a fresh directory while it lives.
#pragma once

#include <string>

namespace orbtest {

class TempRoot {
public:
    // Makes a new directory under $TMPDIR (or /tmp), sets ORB_ROOT to it and remembers the old value.
    TempRoot();
    // Restores ORB_ROOT and removes the directory with everything below it.
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

} // namespace orbtest
