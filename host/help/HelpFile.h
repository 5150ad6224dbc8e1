// One help file opened for reading (private to host/help).
#pragma once

#include "host/base/WinTypes.h"

#include <optional>
#include <string>

namespace host::help {

class HelpFile {
public:
    // Opens the help file at `path` (a Windows or native path) as a resource file; `IsOpen` tells.
    explicit HelpFile(const char* path);
    ~HelpFile();
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;

    bool IsOpen() const { return module_ != nullptr; }
    // The HTML text (UTF-8) of a topic, when the file has it.
    std::optional<std::string> Topic(DWORD context) const;
    // The contents are topic 1.
    static constexpr DWORD kContentsTopic = 1;
    // A control's short text (help id) in the system code page, when the file has it.
    std::optional<std::string> Text(DWORD helpId) const;

private:
    HMODULE module_ = nullptr;
};

// The help id a control id maps to in a WinHelp pair table (control id, help id, ..., 0, 0).
std::optional<DWORD> HelpIdOf(const DWORD* pairs, int controlId);

// The visible text of an HTML topic: tags dropped, entities of the usual kinds decoded, blocks on lines
// of their own, for host's own help window.
std::string TextOfHtml(const std::string& html);

} // namespace host::help
