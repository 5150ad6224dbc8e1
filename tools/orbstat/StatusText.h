// One status object as orbstat prints it: "KEY=VALUE" words, or a JSON object.
#pragma once

#include "monitor/status/CStatusObject.h"

#include <string>

struct StatusView {
    int status = -1; // the decoded status number, or the internal one without a record
    bool decoded = false;
    int notifyType = 0;
    int severity = 0;
    int printing = 0;
    int result = 0; // the library's code that goes with an internal status
    StatusRecord record = {};
    std::string stateText; // a real printer's own state text, from the communication library
};

StatusView ViewOf(CStatusObject& object, int result);
// "status=4008 decoded=1 type=12 severity=1 printing=0 result=0 activity=1 locality=1 owner=PC7 toner=12
// warnings=0x0000 protoerr=0 tray1=4/100 ..." (record fields only when decoded).
std::string StatusLine(const StatusView& view);
std::string StatusJson(const StatusView& view);
