// Runs orbwatch for the tests and reads its samples.
#include "tools/orbwatch/tests/WatcherProcess.h"

#include "tools/orbwatch/tests/HttpGet.h"

#include <cstdlib>
#include <sstream>

namespace orbtest {

WatcherProcess::WatcherProcess(const std::vector<std::string>& arguments) {
    // Port 0 lets the system choose, so watchers of several tests cannot collide; the number is
    // learned from the first line printed.
    std::vector<std::string> all{"--listen", "127.0.0.1:0"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    process_ = std::make_unique<ChildProcess>(ORBWATCH_PROGRAM, all);
    const std::string line = process_->ReadLine();
    const std::string prefix = "orbwatch: serving http://127.0.0.1:";
    // atoi stops at the first character after the digits. With any other first line port_ stays 0
    // and serving() is false.
    if (line.rfind(prefix, 0) == 0)
        port_ = std::atoi(line.c_str() + prefix.size());
}

std::string WatcherProcess::Metrics() {
    const HttpAnswer answer = HttpGet(port_, "/metrics");
    return answer.status == 200 ? answer.body : std::string();
}

std::optional<std::string> SampleOf(const std::string& metrics, const std::string& family,
                                    const std::string& printer, const std::string& more) {
    // The closing quote belongs to the head, so P1 does not match P10.
    const std::string head = family + "{printer=\"" + printer + "\"" + more;
    std::istringstream lines(metrics);
    for (std::string line; std::getline(lines, line);) {
        // The head must end where a label ends. A line equal to the head is no problem: indexing
        // at size() gives a null character, which is neither sign.
        if (line.rfind(head, 0) != 0 || (line[head.size()] != ',' && line[head.size()] != '}'))
            continue;
        // The last space, since labels such as "Demo Printer" hold spaces too.
        return line.substr(line.rfind(' ') + 1);
    }
    return std::nullopt;
}

std::map<std::string, std::string> SamplesOf(const std::string& metrics, const std::string& family) {
    std::map<std::string, std::string> values;
    const std::string head = family + "{printer=\"";
    std::istringstream lines(metrics);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(head, 0) != 0)
            continue;
        const std::size_t end = line.find('"', head.size());
        // When a printer has several samples in the family, the last line wins.
        values[line.substr(head.size(), end - head.size())] = line.substr(line.rfind(' ') + 1);
    }
    return values;
}

} // namespace orbtest
