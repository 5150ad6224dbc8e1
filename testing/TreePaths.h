// Paths of the checkout and the build tree for the tests, found when the test runs instead of being
// compiled in: the build (cmake/Orb.cmake) turns a test's definition "/abs/build/tree/x" into
// orbtest::BuildTreePath("x"), so that objects do not depend on where the checkout lies and the compiler
// cache serves any clone. Included into every test source by the build.
#pragma once

namespace orbtest {

// The absolute path of `relative` below the build tree or the checkout; the text lives as long as the
// program.
const char* BuildTreePath(const char* relative);
const char* SourceTreePath(const char* relative);

} // namespace orbtest
