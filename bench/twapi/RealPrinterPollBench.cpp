// One status poll of a real printer through the library against the same requests made bare with the
// protocol's own C library, against the same peer in the same run: an SNMP printer (net-snmp's snmpd
// serving a fixture) polled by the library and by net-snmp's synchronous requests for the same objects,
// and an IPP printer (ippeveprinter) polled by the library and by cupsDoRequest of the same
// Get-Printer-Attributes and Get-Jobs.
#include "outside/twapi/TwApi.h"

#include "outside/twapi/tests/IppPeer.h"
#include "outside/twapi/tests/ModuleLoader.h"
#include "outside/twapi/tests/SnmpdPeer.h"

#include "bench/ratio/RatioReporter.h"
#include "host/registry/UniqueKey.h"
#include "testing/TempRoot.h"

#include <benchmark/benchmark.h>
#include <cups/cups.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Creates the key if it is absent, sets one string value under it, and lets UniqueKey close the
// key on return.
void WriteRegistry(const std::string& path, const char* name, const std::string& value) {
    host::UniqueKey key;
    host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, host::KEY_ALL_ACCESS,
                          nullptr, key.put(), nullptr);
    // The size of a REG_SZ value includes its terminating null, hence the added 1.
    host::RegSetValueExA(key.get(), name, 0, host::REG_SZ, reinterpret_cast<const host::BYTE*>(value.c_str()),
                         static_cast<host::DWORD>(value.size() + 1));
}

// The peers and the library, for the whole run.
struct Peers {
    // The order of the members matters: snmp and ipp take their folders from root, and the
    // constructor body then reads the device name and URI of both peers.
    orbtest::TempRoot root;
    twapitest::SnmpdPeer snmp{root.path() + "/snmpd", twapitest::ReadyPrinterFixture()};
    twapitest::IppPeer ipp{root.path(), "exit 0"};
    twapitest::LoadedModule library;
    // decltype takes the signatures from the header without calling or linking the functions; the
    // addresses come from the loaded module in the constructor.
    decltype(&TWOpenChannel) open = nullptr;
    decltype(&TWGetStatus) getStatus = nullptr;
    Peers() {
        // These two port names are the ones the library benchmarks open, so the names must match.
        // Both entries are written before TWInitialize runs.
        WriteRegistry("Software\\NORVA\\TWAPI\\Ports\\NET1:", "Device", snmp.Device());
        WriteRegistry("Software\\NORVA\\TWAPI\\Ports\\IPP1:", "Device", ipp.Uri());
        reinterpret_cast<int (*)()>(library.Proc("TWInitialize"))();
        open = reinterpret_cast<decltype(open)>(library.Proc("TWOpenChannel"));
        getStatus = reinterpret_cast<decltype(getStatus)>(library.Proc("TWGetStatus"));
        // net-snmp is initialised here, once per process, before SnmpNetSnmpPoll opens its
        // session.
        init_snmp("orbbench");
    }
};

Peers& ThePeers() {
    // The first benchmark to call this pays for starting the peers and loading the library,
    // outside its timed loop; later calls get the same object.
    static Peers peers;
    return peers;
}

// The library's poll: the size query (which asks the printer) and the data call.
void LibraryPoll(benchmark::State& state, const char* port) {
    Peers& peers = ThePeers();
    // The channel is opened once, outside the loop, so only polling is timed. The net-snmp
    // benchmark likewise opens its session before its loop.
    const int h = peers.open(0, port, 0x10000006);
    for (auto _ : state) {
        int size = 0;
        // With a null block the expected answer is TW_ERR_BUFFER, with the needed bytes left in
        // size. Any other result, success included, ends the benchmark as an error.
        if (peers.getStatus(h, nullptr, &size) != TW_ERR_BUFFER) {
            state.SkipWithError("the printer gives no status");
            return;
        }
        // The block is allocated anew in each pass, so its cost counts as part of the library's
        // poll.
        std::vector<host::BYTE> block(static_cast<std::size_t>(size));
        benchmark::DoNotOptimize(peers.getStatus(h, block.data(), &size));
    }
}

void SnmpLibraryPoll(benchmark::State& state) {
    LibraryPoll(state, "NET1:");
}
// The poll spends much of its time waiting for another process, which CPU time would leave out, so
// wall-clock time is measured.
BENCHMARK(SnmpLibraryPoll)->UseRealTime();

void IppLibraryPoll(benchmark::State& state) {
    LibraryPoll(state, "IPP1:");
}
BENCHMARK(IppLibraryPoll)->UseRealTime();

// net-snmp's synchronous requests for the objects the library asks: one Get, then GetNext walks over
// the columns of the input, supplies and alert tables until each leaves its table.
bool NetSnmpPoll(netsnmp_session* session) {
    // Sends one request for all the names together. When next is given, it receives the names in
    // the reply, in reply order, which a walk uses as its next starting points; the values
    // themselves are not read.
    auto request = [session](int command, const std::vector<std::vector<oid>>& names,
                             std::vector<std::vector<oid>>* next) {
        netsnmp_pdu* pdu = snmp_pdu_create(command);
        for (const auto& name : names)
            snmp_add_null_var(pdu, name.data(), name.size());
        netsnmp_pdu* response = nullptr;
        // snmp_synch_response takes over the request PDU, so only the response is freed here. A
        // reply that arrives but carries an error status also counts as a failure.
        const bool ok = snmp_synch_response(session, pdu, &response) == STAT_SUCCESS && response != nullptr &&
                        response->errstat == SNMP_ERR_NOERROR;
        if (ok && next != nullptr) {
            next->clear();
            std::size_t i = 0;
            for (netsnmp_variable_list* v = response->variables; v != nullptr; v = v->next_variable, ++i) {
                // The name is copied because its storage belongs to the response, which is freed
                // before the lambda returns.
                next->emplace_back(v->name, v->name + v->name_length);
            }
        }
        if (response != nullptr)
            snmp_free_pdu(response);
        return ok;
    };
    const std::vector<std::vector<oid>> get = {{1, 3, 6, 1, 2, 1, 25, 3, 2, 1, 5, 1},
                                               {1, 3, 6, 1, 2, 1, 25, 3, 5, 1, 1, 1},
                                               {1, 3, 6, 1, 2, 1, 25, 3, 5, 1, 2, 1},
                                               {1, 3, 6, 1, 2, 1, 43, 16, 5, 1, 2, 1, 1}};
    // These are complete instance names, so one Get fetches them and no returned names are needed
    // to go on.
    if (!request(SNMP_MSG_GET, get, nullptr))
        return false;
    // Each column number is appended to its entry to form a prefix: the first entry has ten
    // numbers, and adding column 2 gives an eleven-number prefix that the names of all cells in
    // that column begin with.
    const struct {
        std::vector<oid> entry;
        std::vector<oid> columns;
    } tables[] = {{{1, 3, 6, 1, 2, 1, 43, 8, 2, 1}, {2, 3, 4, 5, 9, 10, 12}},
                  {{1, 3, 6, 1, 2, 1, 43, 11, 1, 1}, {5, 6, 8, 9}},
                  {{1, 3, 6, 1, 2, 1, 43, 18, 1, 1}, {2, 4, 5, 7, 8}}};
    for (const auto& table : tables) {
        // The two lists run in parallel: cursor[i] is the last name reached in a column and
        // prefixes[i] is the column it must stay in. Both start at the bare column, so the first
        // GetNext yields its first cell.
        std::vector<std::vector<oid>> cursor, prefixes;
        for (oid column : table.columns) {
            std::vector<oid> start = table.entry;
            start.push_back(column);
            cursor.push_back(start);
            prefixes.push_back(start);
        }
        // One request advances all remaining columns by a row. A table with two filled rows takes
        // three requests: two return cells, and the third returns names outside the columns, which
        // empties the cursor.
        while (!cursor.empty()) {
            std::vector<std::vector<oid>> next;
            if (!request(SNMP_MSG_GETNEXT, cursor, &next))
                return false;
            std::vector<std::vector<oid>> still, stillPrefixes;
            // A name stays only if it begins with its column's prefix and is longer than it. A
            // column that has run out is dropped while the others walk on.
            for (std::size_t i = 0; i < next.size() && i < prefixes.size(); ++i)
                if (next[i].size() > prefixes[i].size() &&
                    std::equal(prefixes[i].begin(), prefixes[i].end(), next[i].begin())) {
                    still.push_back(next[i]);
                    stillPrefixes.push_back(prefixes[i]);
                }
            // Both lists are replaced together; otherwise later names would be compared with the
            // prefix of another column.
            cursor = std::move(still);
            prefixes = std::move(stillPrefixes);
        }
    }
    return true;
}

void SnmpNetSnmpPoll(benchmark::State& state) {
    Peers& peers = ThePeers();
    netsnmp_session settings;
    snmp_sess_init(&settings);
    // The string is a named local because settings keeps only a pointer into it, which must stay
    // valid until snmp_open has run.
    const std::string peer = "udp:127.0.0.1:" + std::to_string(peers.snmp.port());
    settings.peername = const_cast<char*>(peer.c_str());
    settings.version = SNMP_VERSION_2c;
    settings.community = reinterpret_cast<u_char*>(const_cast<char*>("public"));
    // The length of the community name, without the terminating null.
    settings.community_len = 6;
    // The timeout is in microseconds, so a request waits two seconds. With no retries, a lost
    // answer ends the run instead of adding resends to the timing.
    settings.timeout = 2000000;
    settings.retries = 0;
    netsnmp_session* session = snmp_open(&settings);
    if (session == nullptr) {
        state.SkipWithError("net-snmp opens no session");
        return;
    }
    for (auto _ : state)
        if (!NetSnmpPoll(session)) {
            state.SkipWithError("snmpd does not answer");
            // Leaves the loop rather than the function, so that the session is still closed below.
            break;
        }
    snmp_close(session);
}
BENCHMARK(SnmpNetSnmpPoll)->UseRealTime();

// The same two requests the library makes, on a connection of their own, as the library's poll has.
void IppCupsPoll(benchmark::State& state) {
    Peers& peers = ThePeers();
    const std::string uri = peers.ipp.Uri();
    static const char* const kPrinterAttributes[] = {
        "printer-state",   "printer-state-reasons", "printer-state-message",  "marker-names",
        "marker-levels",   "marker-types",          "printer-supply",         "printer-input-tray",
        "media-col-ready", "printer-device-id",     "printer-make-and-model", "operations-supported"};
    static const char* const kJobAttributes[] = {"job-id", "job-state", "job-originating-host-name",
                                                 "job-originating-user-name"};
    for (auto _ : state) {
        // Connects inside the loop, so each pass pays for a new connection. The call blocks for at
        // most 2000 milliseconds.
        http_t* http = httpConnect2("127.0.0.1", peers.ipp.port(), nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_IF_REQUESTED, 1, 2000, nullptr);
        ipp_t* printer = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(printer, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
        ippAddString(printer, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        // The count must equal the length of kPrinterAttributes, which holds 12 names; the job
        // list below is passed with 4 in the same way.
        ippAddStrings(printer, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 12, nullptr,
                      kPrinterAttributes);
        // cupsDoRequest frees the request it is given, so only the response is deleted here.
        ippDelete(cupsDoRequest(http, printer, "/ipp/print"));
        ipp_t* jobs = ippNewRequest(IPP_OP_GET_JOBS);
        ippAddString(jobs, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
        ippAddString(jobs, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(jobs, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
        ippAddStrings(jobs, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr,
                      kJobAttributes);
        ippDelete(cupsDoRequest(http, jobs, "/ipp/print"));
        // Both requests share this connection; closing it here keeps the next pass from reusing
        // it.
        httpClose(http);
    }
}
BENCHMARK(IppCupsPoll)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return orbbench::RunWithRatios(
        argc, argv,
        {{"SNMP poll: library / net-snmp", "SnmpLibraryPoll", "SnmpNetSnmpPoll", ""},
         {"IPP poll: library / cupsDoRequest", "IppLibraryPoll", "IppCupsPoll", ""}});
}
