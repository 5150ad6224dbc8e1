// orbreg: the registry from the command line, and its .reg text form in and out.
#include "tools/orbreg/KeyAddress.h"
#include "tools/orbreg/KeyTree.h"
#include "tools/orbreg/RegImport.h"
#include "tools/orbreg/RegValueText.h"

#include "host/registry/UniqueKey.h"

#include "tools/common/OptionTable.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace host;
using orbreg::KeyAddress;

// The lambda builds the table on the first call, and main and Fail share that one object. The two
// numbers after a command are the fewest and most arguments it takes. The command functions index
// args on the strength of them, so Set reads args[3] without a check because "set" is 4, 4.
// Loosening a count here needs a size check there.
const orbtool::OptionTable& Table() {
    static const orbtool::OptionTable table = [] {
        orbtool::OptionTable t("orbreg", "COMMAND [ARGUMENTS]",
                               "The registry of the installation below $ORB_ROOT, and its .reg text form.");
        t.Command("export", "[KEY]",
                  "write KEY and all below it (default: the whole registry) as\n"
                  "REGEDIT4 text to standard output",
                  0, 1)
            .Command("import", "FILE",
                     "apply a REGEDIT4 or \"Version 5.00\" .reg file (\"-\": standard input)", 1, 1)
            .Command("get", "KEY [NAME]", "print one value's data, or every value of KEY as .reg lines", 1, 2)
            .Command("set", "KEY NAME TYPE VALUE", "set a value, creating KEY when missing", 4, 4)
            .Command("delete", "KEY [NAME]", "delete a value, or KEY with everything below it", 1, 2)
            .Epilogue(
                "KEY is HKEY_LOCAL_MACHINE\\path, HKEY_CURRENT_USER\\path or HKEY_CLASSES_ROOT\\path (or "
                "HKLM\\,\n"
                "HKCU\\, HKCR\\). NAME \"\" is the default value. TYPE is REG_SZ, REG_EXPAND_SZ, "
                "REG_MULTI_SZ\n"
                "(strings separated by \\0), REG_DWORD (decimal or 0x hex), REG_BINARY or REG_NONE (hex "
                "bytes,\n"
                "commas allowed).\n"
                "\n"
                "Exit status: 0 on success; 1 when the registry refuses or the input has an error; 2 for a\n"
                "wrong command line.");
        return t;
    }();
    return table;
}

// Reports on standard error with the program's name in front and gives back exit status 1, so a
// command can end with return Fail(...).
int Fail(const std::string& what) {
    return Table().Fail(what);
}

// Collects the whole text in memory before writing any of it, so a fault in the second root leaves
// standard output empty rather than holding half a registry.
int Export(const std::vector<std::string>& args) {
    std::vector<KeyAddress> keys;
    if (args.empty()) {
        // Without KEY the two roots are exported one after the other into the same text. Both
        // names are fixed, so the results of parsing them are not looked at.
        keys.resize(2);
        orbreg::ParseKeyAddress("HKEY_LOCAL_MACHINE", keys[0]);
        orbreg::ParseKeyAddress("HKEY_CURRENT_USER", keys[1]);
    } else {
        keys.resize(1);
        if (!orbreg::ParseKeyAddress(args[0], keys[0]))
            return Fail(args[0] + ": unknown root key");
    }
    std::string text = "REGEDIT4\n\n";
    for (const auto& key : keys) {
        LONG result = orbreg::ExportKeyTree(key, text);
        // A store never written has no keys yet: it exports as an empty root.
        if (result == ERROR_FILE_NOT_FOUND && args.empty())
            continue;
        // A KEY named by the user that does not exist ends here, since the skip above applies only
        // when args is empty.
        if (result != ERROR_SUCCESS)
            return Fail(key.Text() + ": " + orbreg::ErrorText(result));
    }
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Output is buffered, so a full disk may show only at the flush. Testing the stream before it
    // could report success for text that was never written.
    std::cout.flush();
    return std::cout ? 0 : Fail("standard output: write failed");
}

int Import(const std::vector<std::string>& args) {
    std::string text;
    if (args[0] == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream file(args[0], std::ios::binary);
        if (!file)
            return Fail(args[0] + ": " + std::strerror(errno));
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::string error;
    // The importer applies entries as it reads them: when it stops at a fault, the part before
    // that line stays in the registry. Its error text already names the line.
    if (!orbreg::ImportRegText(text, error))
        return Fail(args[0] + ": " + error);
    return 0;
}

// One value's data as a person reads it: strings as text (a multi-string one per line), a DWORD in
// decimal, anything else as hex bytes.
std::string PlainData(DWORD type, const std::string& data) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        // Printing stops at the first NUL. Data stored without one gives npos here, and substr
        // then takes all of it.
        const size_t end = data.find('\0');
        return data.substr(0, end) + "\n";
    }
    if (type == REG_MULTI_SZ) {
        std::string lines;
        // An empty string marks the end of the list. For "one", "two" and the closing NUL (9
        // bytes) start goes 0, 4, 8; at 8 the NUL is found at once and the loop ends.
        for (size_t start = 0; start < data.size();) {
            size_t end = data.find('\0', start);
            if (end == start)
                break;
            // The last string may lack its NUL. It then runs to the end of the data, and start
            // becomes size + 1, which ends the loop.
            if (end == std::string::npos)
                end = data.size();
            lines += data.substr(start, end - start) + "\n";
            start = end + 1;
        }
        return lines;
    }
    // A REG_DWORD that does not have exactly four bytes is no number and falls through to the hex
    // form below.
    if (type == REG_DWORD && data.size() == 4) {
        DWORD number = 0;
        std::memcpy(&number, data.data(), 4);
        return std::to_string(number) + "\n";
    }
    // Passing REG_BINARY whatever the real type is keeps the prefix at "hex:", four characters.
    // The real type could give "hex(7):", and substr(4) would then cut in the wrong place. The
    // commas stay, so the output can be given back to "set" as a REG_BINARY value.
    const std::string hex = orbreg::FormatValueData(REG_BINARY, data, 0);
    std::string bytes;
    for (char c : hex.substr(4)) // without "hex:" and the line breaks
        if (c != '\\' && c != '\n' && c != ' ')
            bytes += c;
    return bytes + "\n";
}

int Get(const std::vector<std::string>& args) {
    KeyAddress address;
    if (!orbreg::ParseKeyAddress(args[0], address))
        return Fail(args[0] + ": unknown root key");
    UniqueKey key;
    if (LONG result = RegOpenKeyExA(address.root, address.subKey.c_str(), 0, KEY_READ, key.put());
        result != ERROR_SUCCESS)
        return Fail(address.Text() + ": " + orbreg::ErrorText(result));
    // The number of arguments decides, not whether NAME is empty: get KEY "" prints the default
    // value, get KEY prints them all.
    if (args.size() == 2) {
        DWORD type = 0, size = 0;
        // The first query passes no buffer and only learns the size; the second one fetches the
        // bytes into a string of that size.
        LONG result = RegQueryValueExA(key.get(), args[1].c_str(), nullptr, &type, nullptr, &size);
        std::string data(size, '\0');
        if (result == ERROR_SUCCESS)
            result = RegQueryValueExA(key.get(), args[1].c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &size);
        if (result != ERROR_SUCCESS)
            return Fail(address.Text() + ": " + args[1] + ": " + orbreg::ErrorText(result));
        // The second query writes back the number of bytes it delivered, and the string is cut to
        // that.
        data.resize(size);
        std::cout << PlainData(type, data);
        return 0;
    }
    // Every value, as the lines of its .reg section.
    std::string text;
    // The text starts empty, without the REGEDIT4 line, so its first line is KEY's own section.
    // The whole tree is exported, but the blank line after the first section ends the printing
    // before any subkey.
    if (LONG result = orbreg::ExportKeyTree(address, text); result != ERROR_SUCCESS)
        return Fail(address.Text() + ": " + orbreg::ErrorText(result));
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line); // the [section] line
    while (std::getline(lines, line) && !line.empty())
        std::cout << line << "\n";
    return 0;
}

// Commas and spaces are dropped before pairing, so "01,ff", "01 ff" and "01ff" all give the same
// two bytes. Empty text is valid and gives none. The bytes are appended, so the caller clears the
// string first, and after false it may hold the pairs read so far.
bool ParseHexBytes(const std::string& text, std::string& bytes) {
    std::string digits;
    for (char c : text)
        if (c != ',' && c != ' ')
            digits += c;
    if (digits.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = digits.substr(i, 2);
        const long byte = std::strtol(pair.c_str(), &end, 16);
        // strtol stops at the first character that is no hex digit, so "0g" leaves end at the g.
        // It would accept a sign, though, and read "-1" as a number, hence the test of the first
        // character.
        if (*end != '\0' || pair[0] == '-' || pair[0] == '+')
            return false;
        bytes += static_cast<char>(byte);
    }
    return true;
}

// The bytes a VALUE of TYPE stands for; false when either cannot be read.
bool ValueBytes(const std::string& typeText, const std::string& value, DWORD& type, std::string& data) {
    // The REG_ prefix is optional and case does not matter: "expand_sz" and "REG_EXPAND_SZ" are
    // the same type.
    std::string name = typeText;
    if (strncasecmp(name.c_str(), "REG_", 4) == 0)
        name = name.substr(4);
    auto is = [&](const char* candidate) { return strcasecmp(name.c_str(), candidate) == 0; };
    if (is("SZ") || is("EXPAND_SZ")) {
        type = is("SZ") ? REG_SZ : REG_EXPAND_SZ;
        // The terminating NUL is part of the stored data; without it the value would export as
        // hex(1): instead of "text".
        data = value + '\0';
        return true;
    }
    if (is("MULTI_SZ")) {
        type = REG_MULTI_SZ;
        data.clear();
        for (size_t start = 0; start <= value.size();) {
            size_t end = value.find("\\0", start);
            if (end == std::string::npos)
                end = value.size();
            if (end > start)
                data += value.substr(start, end - start) + '\0';
            start = end + 2;
        }
        data += '\0';
        return true;
    }
    if (is("DWORD")) {
        // strtoull sets errno on overflow but never clears it, so an older error would make a good
        // number look bad.
        errno = 0;
        char* end = nullptr;
        const unsigned long long number = std::strtoull(value.c_str(), &end, 0);
        // 4294967295 is the largest value taken; 0x100000000 is refused by the range test. The
        // sign needs its own test because strtoull negates modulo 2^64 and would read
        // "-18446744073709551615" as 1.
        if (value.empty() || *end != '\0' || errno != 0 || number > 0xFFFFFFFFull || value[0] == '-')
            return false;
        type = REG_DWORD;
        const auto dword = static_cast<DWORD>(number);
        // Stores the number in the machine's own byte order, which is also how PlainData copies it
        // back.
        data.assign(reinterpret_cast<const char*>(&dword), sizeof dword);
        return true;
    }
    if (is("BINARY") || is("NONE")) {
        type = is("BINARY") ? REG_BINARY : REG_NONE;
        data.clear();
        return ParseHexBytes(value, data);
    }
    return false;
}

int Set(const std::vector<std::string>& args) {
    KeyAddress address;
    if (!orbreg::ParseKeyAddress(args[0], address))
        return Fail(args[0] + ": unknown root key");
    DWORD type = 0;
    std::string data;
    // The value is read before the key is touched, so a bad TYPE or VALUE does not leave a newly
    // created key behind.
    if (!ValueBytes(args[2], args[3], type, data))
        return Fail(args[2] + " " + args[3] + ": not a value of that type");
    UniqueKey key;
    LONG result = RegCreateKeyExA(address.root, address.subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_SET_VALUE, nullptr, key.put(), nullptr);
    if (result == ERROR_SUCCESS)
        result = RegSetValueExA(key.get(), args[1].c_str(), 0, type,
                                reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    if (result != ERROR_SUCCESS)
        return Fail(address.Text() + ": " + orbreg::ErrorText(result));
    return 0;
}

int Delete(const std::vector<std::string>& args) {
    KeyAddress address;
    if (!orbreg::ParseKeyAddress(args[0], address))
        return Fail(args[0] + ": unknown root key");
    if (args.size() == 1) {
        // Without NAME the key goes together with all its subkeys.
        if (LONG result = orbreg::DeleteKeyTree(address.root, address.subKey); result != ERROR_SUCCESS)
            return Fail(address.Text() + ": " + orbreg::ErrorText(result));
        return 0;
    }
    UniqueKey key;
    // Opens rather than creates, so deleting a value from a missing key reports an error and adds
    // nothing.
    LONG result = RegOpenKeyExA(address.root, address.subKey.c_str(), 0, KEY_SET_VALUE, key.put());
    if (result == ERROR_SUCCESS)
        result = RegDeleteValueA(key.get(), args[1].c_str());
    if (result != ERROR_SUCCESS)
        return Fail(address.Text() + ": " + args[1] + ": " + orbreg::ErrorText(result));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> operands;
    // A result means the run is over, as after --help or a wrong command line. Otherwise operands
    // holds the command name followed by its arguments.
    if (auto exit = Table().Parse(argc, argv, operands))
        return *exit;
    const std::string command = operands[0];
    const std::vector<std::string> args(operands.begin() + 1, operands.end());
    if (command == "export")
        return Export(args);
    if (command == "import")
        return Import(args);
    if (command == "get")
        return Get(args);
    if (command == "set")
        return Set(args);
    // Parse has already refused unknown names, so only "delete" is left. A command added to the
    // table needs its own test above this line, or it would run as a delete.
    return Delete(args);
}
