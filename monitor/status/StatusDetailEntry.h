// One trouble-shooting entry of a status: a menu title with an HTML help file, a text resource, or both.
#pragma once

#include "host/base/WinTypes.h"
#include "host/base/module/Resource.h"

#include <string>

struct StatusDetailEntry {
    host::DWORD sortKey = 0; // 0: not in use; else the detail bit number + 1
    std::string title;
    std::string helpFile;           // full path of an HTML help file, or empty
    host::HRSRC resource = nullptr; // an RCDATA text of the resource library, or none
    host::DWORD words[4] = {};
};

inline constexpr int kStatusDetailEntries = 32;
