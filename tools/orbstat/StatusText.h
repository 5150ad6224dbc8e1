// One status object as orbstat prints it: "KEY=VALUE" words, or a JSON object.
#pragma once

#include "monitor/status/CStatusObject.h"

#include <chrono>
#include <string>

struct StatusView {
    std::string printer; // UTF-8
    std::string time;    // when the status was read: RFC 3339 in UTC, "2027-01-03T17:45:19.123Z"
    std::string title;   // the status's title from the resource library, UTF-8; empty without one
    int status = -1;     // the decoded status number, or the internal one without a record
    bool decoded = false;
    int notifyType = 0;
    int severity = 0;
    int printing = 0;
    int result = 0; // the library's code that goes with an internal status
    StatusRecord record = {};
    std::string stateText; // a real printer's own state text, from the communication library
};

// The view of `object` for `printer` (system code page) with the library's `result`, its title read
// from `resources` (may be null).
StatusView ViewOf(CStatusObject& object, int result, const std::string& printer, host::HMODULE resources);
// A moment as StatusView::time writes it.
std::string Rfc3339(std::chrono::system_clock::time_point moment);
// "status=4008 decoded=1 type=12 severity=1 printing=0 result=0 activity=1 locality=1 owner=PC7 toner=12
// warnings=0x0000 protoerr=0 tray1=4/100 ..." (record fields only when decoded).
std::string StatusLine(const StatusView& view);
// One line of JSON, the object orbstat(1) documents: its names, their order and their meaning are kept
// from one version to the next; later versions and other tools only add names.
std::string StatusJson(const StatusView& view);
