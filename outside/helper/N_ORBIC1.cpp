// N_ORBIC1.EXE, a stand-in for the resident helper: it records how it was started, and takes the
// command file it is given.
//
// Each start appends one line to $ORB_ROOT/helper.log: "start: " and the exact command-line text.
// With /F "file" it reads the command file, appends its lines ("file: " and each line) and deletes it,
// as the real helper takes over the file orbmon wrote for it. It never runs anything else.
#include "host/base/Files.h"
#include "host/base/Handle.h"
#include "host/base/Paths.h"
#include "host/base/Root.h"
#include "host/kernel/CommandLine.h"

#include <string>

namespace {

void Append(const std::string& text) {
    const std::string log = host::InstallRoot() + "/helper.log";
    host::UniqueHandle out(host::CreateFileA(log.c_str(), host::GENERIC_WRITE, host::FILE_SHARE_READ, nullptr,
                                             host::OPEN_ALWAYS, host::FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out)
        return;
    host::SetFilePointer(out.get(), 0, nullptr, host::FILE_END);
    host::DWORD written = 0;
    host::WriteFile(out.get(), text.data(), static_cast<host::DWORD>(text.size()), &written, nullptr);
}

// A command file named without a directory stands in the temporary directory, where orbmon writes it.
host::HANDLE OpenCommandFile(const std::string& file) {
    host::HANDLE in = host::CreateFileA(file.c_str(), host::GENERIC_READ, host::FILE_SHARE_READ, nullptr,
                                        host::OPEN_EXISTING, host::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in != host::INVALID_HANDLE_VALUE || host::IsFullPath(file))
        return in;
    char temp[host::MAX_PATH + 1] = {};
    host::GetTempPathA(sizeof temp, temp);
    return host::CreateFileA((std::string(temp) + file).c_str(), host::GENERIC_READ, host::FILE_SHARE_READ,
                             nullptr, host::OPEN_EXISTING, host::FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The value of /F in the helper's own arguments (quoted), "" when there is none.
std::string CommandFileOption(const std::string& text) {
    for (std::size_t pos = text.find('/'); pos != std::string::npos; pos = text.find('/', pos + 1)) {
        if (pos + 1 >= text.size() || (text[pos + 1] != 'F' && text[pos + 1] != 'f'))
            continue;
        const auto open = text.find('"', pos);
        const auto close = open == std::string::npos ? open : text.find('"', open + 1);
        if (close != std::string::npos)
            return text.substr(open + 1, close - open - 1);
    }
    return {};
}

} // namespace

int main() {
    const std::string commandLine = host::GetCommandLineA();
    Append("start: " + commandLine + "\n");
    const std::string file = CommandFileOption(host::SkipProgramName(commandLine.c_str()));
    if (file.empty())
        return 0;
    host::UniqueHandle in(OpenCommandFile(file));
    if (!in) {
        Append("file: missing " + file + "\n");
        return 1;
    }
    std::string text;
    char chunk[1024];
    host::DWORD got = 0;
    while (host::ReadFile(in.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
        text.append(chunk, got);
    in.reset();
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Append("file: " + line + "\n");
        start = end + 1;
    }
    // Deleted where it was found: by name, else in the temporary directory.
    if (!host::DeleteFileA(file.c_str())) {
        char temp[host::MAX_PATH + 1] = {};
        host::GetTempPathA(sizeof temp, temp);
        host::DeleteFileA((std::string(temp) + file).c_str());
    }
    return 0;
}
