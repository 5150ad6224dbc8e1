// A recorded display list: the calls a driver core makes through the rendering module's table.
//
// Text form, one command per line, '#' starts a comment:
//   page              DsplStartPage; the records up to the page's end are played once per band,
//                     after DsplMoveOrigin to the band's top line (0, 64 x band)
//   endpage           DsplEndPage
//   nop A B C         the table's DsplNop entry (slot 5) with three values
//   reset KEY=VALUE.. DsplResetDoc with a new host record: the current one with these job keys changed
//   enddoc            DsplEndDoc (a page still open stays open until then)
//   closedoc          DsplCloseDoc
#pragma once

#include "host/base/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace driver {

struct DisplayCommand {
    enum class Kind { kPage, kEndPage, kNop, kReset, kEndDoc, kCloseDoc };
    Kind kind;
    std::vector<host::DWORD> values;                          // kNop
    std::vector<std::pair<std::string, std::string>> changes; // kReset
    int line = 0;
};

using DisplayList = std::vector<DisplayCommand>;

// Parses the text form; nullopt with "line N: what" in `error`.
std::optional<DisplayList> ParseDisplayList(std::string_view text, std::string& error);

} // namespace driver
