// Writes one status as orbstat prints it: KEY=VALUE words or a JSON object.
#include "tools/orbstat/StatusText.h"

#include "host/base/CodePage.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

// `ownerHost` may fill its whole array without a closing NUL, so strnlen bounds the read. The
// blanks that pad the name are cut from the end: "PC7   " gives "PC7", and a field of blanks alone
// gives an empty string.
std::string OwnerOf(const StatusRecord& record) {
    std::string owner(record.ownerHost, strnlen(record.ownerHost, sizeof record.ownerHost));
    while (!owner.empty() && owner.back() == ' ')
        owner.pop_back();
    return owner;
}

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped, the rest as it is.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    // Bytes are taken as unsigned: as signed values the UTF-8 bytes from 0x80 up would be
    // negative, pass the test below 0x20 and be escaped one by one.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

// Seconds and milliseconds are cut from one and the same duration, so they cannot fall on
// different sides of a second: 1500 ms after the epoch gives second 1 and 500, written
// "1970-01-01T00:00:01.500Z".
std::string Rfc3339(std::chrono::system_clock::time_point moment) {
    const auto since = moment.time_since_epoch();
    const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96]; // room for any year the compiler can think of
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(milliseconds));
    return text;
}

// Turns the system code page texts into UTF-8, which StatusJson relies on since it converts only
// the owner. `stateText` stays empty here; the caller fills it in.
StatusView ViewOf(CStatusObject& object, int result, const std::string& printer, host::HMODULE resources) {
    StatusView view;
    view.printer = host::AcpToUtf8(printer);
    view.time = Rfc3339(std::chrono::system_clock::now());
    if (resources != nullptr) {
        char title[1024] = {};
        object.FormatTitle(resources, title, sizeof title);
        view.title = host::AcpToUtf8(title);
    }
    // Must come before the status number is chosen: the record's fields count only when this
    // succeeds, and otherwise the object's internal number stands in.
    view.decoded = object.GetRecord(&view.record);
    view.status = view.decoded ? view.record.statusCode : static_cast<int>(object.row.statusNo);
    view.notifyType = static_cast<int>(object.GetEffectiveType());
    view.severity = static_cast<int>(object.GetSeverity());
    view.printing = object.GetPrintingState();
    view.result = result;
    return view;
}

// Without a record the line ends after `result`, as in "status=20 decoded=0 type=11 severity=1
// printing=0 result=-3".
std::string StatusLine(const StatusView& v) {
    char head[160];
    std::snprintf(head, sizeof head, "status=%d decoded=%d type=%d severity=%d printing=%d result=%d",
                  v.status, v.decoded ? 1 : 0, v.notifyType, v.severity, v.printing, v.result);
    std::string line = head;
    if (!v.decoded)
        return line;
    const StatusRecord& r = v.record;
    char body[200];
    std::snprintf(body, sizeof body, " activity=%ld locality=%d toner=%d warnings=0x%04x protoerr=%d hold=%d",
                  static_cast<long>(r.activity), r.locality, r.tonerLevel, r.warningBits, r.protocolError,
                  r.holdFlag);
    line += body;
    for (int t = 0; t < 4; ++t)
        line += " tray" + std::to_string(t + 1) + "=" + std::to_string(r.traySize[t]) + "/" +
                std::to_string(r.trayLevel[t]);
    // The owner goes out in the record's own code page, unlike in StatusJson.
    return line + " owner=" + OwnerOf(r);
}

// The watch loop also compares these texts, with the time cleared, to tell a new status from a
// repeated one. A field that changed at each reading would make each reading count as new.
std::string StatusJson(const StatusView& v) {
    std::string json =
        "{\"printer\":" + JsonString(v.printer) + ",\"time\":" + JsonString(v.time) +
        ",\"title\":" + JsonString(v.title) + ",\"status\":" + std::to_string(v.status) +
        ",\"decoded\":" + (v.decoded ? "true" : "false") + ",\"type\":" + std::to_string(v.notifyType) +
        ",\"severity\":" + std::to_string(v.severity) + ",\"printing\":" + std::to_string(v.printing) +
        ",\"result\":" + std::to_string(v.result);
    if (v.decoded) {
        const StatusRecord& r = v.record;
        json += ",\"activity\":" + std::to_string(r.activity) +
                ",\"locality\":" + std::to_string(r.locality) + ",\"toner\":" + std::to_string(r.tonerLevel) +
                ",\"warnings\":" + std::to_string(r.warningBits) +
                ",\"protoerr\":" + std::to_string(r.protocolError) +
                ",\"hold\":" + std::to_string(r.holdFlag) + ",\"trays\":[";
        for (int t = 0; t < 4; ++t)
            json += std::string(t ? "," : "") + "{\"size\":" + std::to_string(r.traySize[t]) +
                    ",\"level\":" + std::to_string(r.trayLevel[t]) + "}";
        json += "],\"owner\":" + JsonString(host::AcpToUtf8(OwnerOf(r)));
    }
    // Written with or without a record, since the state text does not come from it.
    if (!v.stateText.empty())
        json += ",\"state\":" + JsonString(v.stateText);
    return json + "}";
}
