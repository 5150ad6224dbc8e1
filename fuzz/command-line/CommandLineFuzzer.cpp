// Command lines and command files as another program hands them to the monitor: whatever they hold,
// every field ends within its size and every option's value comes from the line. The first input byte
// says which: odd a command file (the rest its bytes), even a command line (up to its first NUL).
#include "fuzz/support/FuzzSupport.h"
#include "host/base/Paths.h"
#include "monitor/startup/CCommandLine.h"

#include <string>

namespace {

void CheckFields(const CCommandLine& line) {
    for (const char* field :
         {line.m_szCommandLine, line.m_szPrinterName, line.m_szDriverName, line.m_szPortName,
          line.m_szModelName, line.m_szReadFile, line.m_szFileName, line.m_szJ, line.m_szNVM})
        FUZZ_CHECK(strnlen(field, CCommandLine::kNameSize) <
                   static_cast<std::size_t>(CCommandLine::kNameSize));
}

std::string commandFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orbfuzz::PrivateRoot();
    host::EnsureDirectory("C:\\WINDOWS\\TEMP");
    commandFile = host::ResolvePath("C:\\WINDOWS\\TEMP\\N_Lfuzz.tmp");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    if (data[0] % 2 == 1) {
        FUZZ_CHECK(orbfuzz::WriteFile(commandFile, data + 1, size - 1));
        CCommandLine line;
        std::strcpy(line.m_szReadFile, "N_Lfuzz.tmp");
        FUZZ_CHECK(line.ReadCommandFile() == 1);
        CheckFields(line);
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1),
                           strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
    CCommandLine line(text.c_str());
    CheckFields(line);
    std::string name, value;
    for (int n = 0; n < 64 && line.GetOption(n, name, value) != -1; ++n)
        FUZZ_CHECK(value.size() <= std::strlen(line.m_szCommandLine));
    return 0;
}
