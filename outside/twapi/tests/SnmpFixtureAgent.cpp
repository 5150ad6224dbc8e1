// snmpd's pass_persist helper for the tests: serves the objects of a fixture file, read anew for every
// request so that a test changes the printer by rewriting the file.
//
// Fixture lines: "OID TYPE VALUE" with TYPE one of pass_persist's (integer, gauge, counter, timeticks,
// string, octet with hex bytes, objectid); the value runs to the end of the line.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::vector<unsigned long> oid;
    std::string text;
    std::string type;
    std::string value;
};

std::vector<unsigned long> Arcs(const std::string& text) {
    std::vector<unsigned long> arcs;
    std::istringstream in(text[0] == '.' ? text.substr(1) : text);
    std::string part;
    while (std::getline(in, part, '.'))
        arcs.push_back(std::stoul(part));
    return arcs;
}

std::vector<Entry> Load(const char* path) {
    std::vector<Entry> entries;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream in(line);
        Entry e;
        if (!(in >> e.text >> e.type))
            continue;
        std::getline(in >> std::ws, e.value);
        e.oid = Arcs(e.text);
        if (e.text[0] != '.')
            e.text = "." + e.text;
        entries.push_back(e);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.oid < b.oid; });
    return entries;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: snmp_fixture_agent FIXTURE\n";
        return 2;
    }
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "PING") {
            std::cout << "PONG" << std::endl;
            continue;
        }
        std::string oidText;
        if (!std::getline(std::cin, oidText))
            return 0;
        if (command == "set") {
            std::string ignored;
            std::getline(std::cin, ignored);
            std::cout << "not-writable" << std::endl;
            continue;
        }
        const std::vector<unsigned long> oid = Arcs(oidText);
        const std::vector<Entry> entries = Load(argv[1]);
        const Entry* found = nullptr;
        for (const Entry& e : entries)
            if (command == "get" ? e.oid == oid : oid < e.oid) {
                found = &e;
                break;
            }
        if (found == nullptr)
            std::cout << "NONE" << std::endl;
        else
            std::cout << found->text << "\n" << found->type << "\n" << found->value << std::endl;
    }
    return 0;
}
