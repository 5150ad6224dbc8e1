// Profile (INI) files as another program may leave them: once written back, a file reads and writes as
// it is (the first write may settle its line ends: a stray CR ending an LF file's last line makes a CR LF
// of it), every key listed can be read, and a value set is read back and deleted again.
#include "fuzz/support/FuzzSupport.h"
#include "host/base/IniDocument.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    host::IniDocument document = host::IniDocument::Parse(bytes);
    const std::string settled = host::IniDocument::Parse(document.Serialize()).Serialize();
    FUZZ_CHECK(host::IniDocument::Parse(settled).Serialize() == settled);
    const auto sections = document.SectionNames();
    for (const std::string& section : sections) {
        FUZZ_CHECK(document.HasSection(section));
        for (const std::string& key : document.KeyNames(section))
            FUZZ_CHECK(document.Value(section, key).has_value());
        document.SectionLines(section);
    }
    // A plain key in the first section (or a new one) takes a plain value.
    const std::string section = sections.empty() ? "Fuzz" : sections.front();
    if (section.find_first_of("]\r\n") == std::string::npos && !section.empty() && section.front() != ' ' &&
        section.back() != ' ') {
        document.SetValue(section, "FuzzKey", "value 1");
        FUZZ_CHECK(document.Value(section, "FuzzKey") == "value 1");
        FUZZ_CHECK(document.DeleteKey(section, "FuzzKey"));
        FUZZ_CHECK(!document.Value(section, "FuzzKey").has_value());
    }
    return 0;
}
