// The roots behind orbtest::BuildTreePath and SourceTreePath, from the one generated file that knows them.
#include "testing/TreePaths.h"

#include <mutex>
#include <set>
#include <string>

namespace orbtest {

extern const char* const kBuildTreeRoot;
extern const char* const kSourceTreeRoot;

namespace {

const char* Intern(std::string path) {
    static std::mutex lock;
    static std::set<std::string>* paths = new std::set<std::string>; // never destroyed: used at exit
    std::lock_guard guard(lock);
    return paths->insert(std::move(path)).first->c_str();
}

std::string Join(const char* root, const char* relative) {
    std::string path = root;
    if (relative != nullptr && *relative != '\0' && std::string(relative) != ".")
        path += std::string("/") + relative;
    return path;
}

} // namespace

const char* BuildTreePath(const char* relative) {
    return Intern(Join(kBuildTreeRoot, relative));
}

const char* SourceTreePath(const char* relative) {
    return Intern(Join(kSourceTreeRoot, relative));
}

} // namespace orbtest
