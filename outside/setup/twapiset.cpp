// twapiset.exe, a stand-in for the communication library's setup program, in the one mode orbmon uses:
//   twapiset.exe /Act=Ch /TWP=A:NC /Ret=WM:WINDOW;MESSAGE [/Agt=On|Off] [/EMS=TERM|EXE]
// It keeps its command-line text in HKLM "software\NORVA\eTWAPI\Setup" "CommandLine", switches the
// sharing agent (/Agt) and the communication service (/EMS: "Service" of "software\NORVA\eTWAPI\eTWSVC"
// is "NorvaBidirectionalService" for TERM and empty for EXE), then posts MESSAGE (hexadecimal) to
// WINDOW (hexadecimal) when that is a window. Exit code 0, or 1 for a command line it does not take.
#include "outside/relay/RelayState.h"

#include "host/kernel/CommandLine.h"
#include "host/registry/UniqueKey.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kServiceName = "NorvaBidirectionalService";

std::vector<std::string> Options(const std::string& text) {
    std::vector<std::string> options;
    std::size_t pos = 0;
    while ((pos = text.find_first_not_of(' ', pos)) != std::string::npos) {
        const std::size_t end = text.find(' ', pos);
        options.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end;
    }
    return options;
}

// The value of "/NAME=value" among the options, compared without case for the name; empty when absent.
std::string OptionValue(const std::vector<std::string>& options, const std::string& name) {
    const std::string prefix = "/" + name + "=";
    for (const std::string& option : options) {
        if (option.size() < prefix.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < prefix.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(option[i])) ==
                   std::tolower(static_cast<unsigned char>(prefix[i]));
        if (same)
            return option.substr(prefix.size());
    }
    return {};
}

bool WriteText(const char* keyPath, const char* name, const std::string& value) {
    host::UniqueKey key;
    if (host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, host::KEY_ALL_ACCESS, nullptr,
                              key.put(), nullptr) != host::ERROR_SUCCESS)
        return false;
    return host::RegSetValueExA(key.get(), name, 0, host::REG_SZ,
                                reinterpret_cast<const host::BYTE*>(value.c_str()),
                                static_cast<host::DWORD>(value.size() + 1)) == host::ERROR_SUCCESS;
}

// "WM:window;message" in hexadecimal; false when it is not of that form.
bool ParseAnswer(const std::string& value, host::HWND& window, host::UINT& message) {
    if (value.rfind("WM:", 0) != 0 && value.rfind("wm:", 0) != 0)
        return false;
    const std::size_t split = value.find(';');
    if (split == std::string::npos)
        return false;
    char* end = nullptr;
    const unsigned long handle = std::strtoul(value.c_str() + 3, &end, 16);
    if (end != value.c_str() + split)
        return false;
    const unsigned long number = std::strtoul(value.c_str() + split + 1, &end, 16);
    if (*end != '\0' || number == 0)
        return false;
    window = reinterpret_cast<host::HWND>(static_cast<std::uintptr_t>(handle));
    message = static_cast<host::UINT>(number);
    return true;
}

} // namespace

int main() {
    const std::string commandLine = host::GetCommandLineA();
    WriteText("software\\NORVA\\eTWAPI\\Setup", "CommandLine", commandLine);
    const auto options = Options(host::SkipProgramName(commandLine.c_str()));
    host::HWND window = nullptr;
    host::UINT message = 0;
    if (OptionValue(options, "Act") != "Ch" || !ParseAnswer(OptionValue(options, "Ret"), window, message)) {
        std::fprintf(stderr, "twapiset: unknown command line: %s\n", commandLine.c_str());
        return 1;
    }
    if (const std::string agent = OptionValue(options, "Agt"); agent == "On" || agent == "Off") {
        relay::SetInstalled(agent == "On");
        relay::SetAgentRunning(agent == "On");
    }
    if (const std::string service = OptionValue(options, "EMS"); service == "TERM" || service == "EXE")
        WriteText("software\\NORVA\\eTWAPI\\eTWSVC", "Service", service == "TERM" ? kServiceName : "");
    // The answer goes only to a window that exists: a stale or made-up handle is dropped.
    if (host::IsWindow(window))
        host::PostMessageA(window, message, 0, 0);
    return 0;
}
