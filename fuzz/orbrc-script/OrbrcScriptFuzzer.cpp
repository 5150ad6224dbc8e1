// Resource scripts as a developer or a translator writes them: the compiler answers a resource file
// that the resource reader takes, or an error that names the script's line.
#include "fuzz/support/FuzzSupport.h"
#include "host/base/module/ResourceImage.h"
#include "tools/orbrc/ScriptCompiler.h"

#include <string>
#include <vector>

namespace {

std::string script;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Files a script names are looked for beside it.
    script = orbfuzz::PrivateRoot() + "/script.rc";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024)
        return 0;
    FUZZ_CHECK(orbfuzz::WriteFile(script, data, size));
    orbrc::CompileOptions options;
    options.script = script;
    options.includeDirectories = {orbfuzz::PrivateRoot()};
    const orbrc::CompileResult result = orbrc::CompileScript(options);
    if (!result.ok) {
        FUZZ_CHECK(!result.error.empty());
        return 0;
    }
    FUZZ_CHECK(result.dependencies.count(script) == 1);
    const auto* first = reinterpret_cast<const std::byte*>(result.resourceFile.data());
    FUZZ_CHECK(host::ResourceImage::Parse(std::vector<std::byte>(first, first + result.resourceFile.size())));
    return 0;
}
