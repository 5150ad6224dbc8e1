#include "tools/orbstat/StatusText.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

std::string OwnerOf(const StatusRecord& record) {
    std::string owner(record.ownerHost, strnlen(record.ownerHost, sizeof record.ownerHost));
    while (!owner.empty() && owner.back() == ' ')
        owner.pop_back();
    return owner;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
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

StatusView ViewOf(CStatusObject& object, int result) {
    StatusView view;
    view.decoded = object.GetRecord(&view.record);
    view.status = view.decoded ? view.record.statusCode : static_cast<int>(object.row.statusNo);
    view.notifyType = static_cast<int>(object.GetEffectiveType());
    view.severity = static_cast<int>(object.GetSeverity());
    view.printing = object.GetPrintingState();
    view.result = result;
    return view;
}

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
    return line + " owner=" + OwnerOf(r);
}

std::string StatusJson(const StatusView& v) {
    std::string json =
        "{\"status\":" + std::to_string(v.status) + ",\"decoded\":" + (v.decoded ? "true" : "false") +
        ",\"type\":" + std::to_string(v.notifyType) + ",\"severity\":" + std::to_string(v.severity) +
        ",\"printing\":" + std::to_string(v.printing) + ",\"result\":" + std::to_string(v.result);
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
        json += "],\"owner\":" + JsonString(OwnerOf(r));
    }
    if (!v.stateText.empty())
        json += ",\"state\":" + JsonString(v.stateText);
    return json + "}";
}
