// .reg files as a user brings them: the importer applies a file or names the line of its first fault,
// and whatever registry it leaves exports to a text that imports back to the very same registry. The
// first input byte picks the system code page (932 or 1252), the rest is the file.
#include "fuzz/support/FuzzSupport.h"
#include "host/registry/Registry.h"
#include "tools/orbreg/KeyAddress.h"
#include "tools/orbreg/KeyTree.h"
#include "tools/orbreg/RegImport.h"

#include <string>

namespace {

std::string ExportAll() {
    std::string text = "REGEDIT4\n\n";
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        orbreg::KeyAddress address;
        FUZZ_CHECK(orbreg::ParseKeyAddress(root, address));
        FUZZ_CHECK(orbreg::ExportKeyTree(address, text) == host::ERROR_SUCCESS);
    }
    return text;
}

// Empties both stores in place: a new store for every input would spend the time making databases.
void ClearAll() {
    for (host::HKEY root : {host::HKEY_LOCAL_MACHINE, host::HKEY_CURRENT_USER}) {
        char name[host::MAX_KEY_NAME_LENGTH + 1];
        while (host::RegEnumKeyA(root, 0, name, sizeof name) == host::ERROR_SUCCESS)
            FUZZ_CHECK(orbreg::DeleteKeyTree(root, name) == host::ERROR_SUCCESS);
        std::string value(host::MAX_VALUE_NAME_LENGTH + 1, '\0');
        for (host::DWORD chars = static_cast<host::DWORD>(value.size());
             host::RegEnumValueA(root, 0, value.data(), &chars, nullptr, nullptr, nullptr, nullptr) ==
             host::ERROR_SUCCESS;
             chars = static_cast<host::DWORD>(value.size()))
            FUZZ_CHECK(host::RegDeleteValueA(root, value.c_str()) == host::ERROR_SUCCESS);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orbfuzz::PrivateRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 64 * 1024)
        return 0;
    setenv("ORB_CODEPAGE", data[0] % 2 == 0 ? "932" : "1252", 1);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    if (!orbreg::ImportRegText(text, error))
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
    const std::string exported = ExportAll();
    ClearAll();
    FUZZ_CHECK(orbreg::ImportRegText(exported, error));
    FUZZ_CHECK(ExportAll() == exported);
    ClearAll();
    return 0;
}
