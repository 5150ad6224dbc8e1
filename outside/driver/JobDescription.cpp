// Parsing the "key = value" text of the job a driver core stand-in renders.
#include "outside/driver/JobDescription.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace driver {

namespace {

// Turns "key = value" text into a job: ParseJobDescription starts from DefaultJob, strips comments
// and blanks, and passes each pair to SetJobKey, so a later line overrides an earlier one. Once
// all lines are read it resolves the paths, the config path first because the module paths depend
// on its folder. SetJobKey also works alone on an existing job, for changing single settings.
// Parsing stops at the first bad line with a message in `error`.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Accepts decimal or 0x hexadecimal with an optional leading minus, so "-0x10" is -16. The whole
// text must be used up: "12a" is refused, and so is a bare "0x", which is too short for the prefix
// test and stops at the 'x'. Empty text and values beyond 64 bits are refused too.
std::optional<long long> Number(std::string_view text) {
    int base = 10;
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return negative ? -value : value;
}

// Either slash at the start counts, and so does a drive letter, as in "C:\x", so both path styles
// work.
bool IsAbsolute(std::string_view path) {
    return !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

// Keeps the separator, so a file name can be appended directly: "a/b.cfg" gives "a/". A bare file
// name gives an empty string, which leaves the appended name relative.
std::string Folder(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

} // namespace

// Both modules are expected beside the config file. The host record's own configPath is not filled
// here; DriverCore::Load copies it in.
JobDescription DefaultJob(const std::string& configPath) {
    JobDescription job;
    job.configPath = configPath;
    job.dsplmodPath = Folder(configPath) + "DSPLMOD.DLL";
    job.resourcePath = Folder(configPath) + "ORBRES.DLL";
    job.host.modelInfoName = 1;
    // Page size, paper and resolution are independent fields. SetJobKey recalculates none of them,
    // so a job with another resolution or paper must give its page width and height as well.
    job.host.pageWidth = 4961;
    job.host.pageHeight = 7016;
    job.host.orientation = kPortrait;
    job.host.paperSize = 9;
    job.host.xResolution = 600;
    job.host.yResolution = 600;
    job.host.toneLevel = 3;
    return job;
}

// Returns false for an unknown key or an unusable value. Path keys and output-format are handled
// first because their values are text and would fail the number test.
bool SetJobKey(JobDescription& job, std::string_view key, std::string_view value) {
    if (key == "config" || key == "dsplmod" || key == "resources") {
        // A reference to the chosen member, so the assignment below changes the job itself.
        std::string& path = key == "config"    ? job.configPath
                            : key == "dsplmod" ? job.dsplmodPath
                                               : job.resourcePath;
        path = std::string(value);
        return !path.empty();
    }
    if (key == "output-format") {
        // The page output module's file format, carried in the output value.
        static constexpr std::pair<std::string_view, host::DWORD> kFormats[] = {
            {"png", 1}, {"pbm", 2}, {"pwg", 3}};
        for (const auto& [name, code] : kFormats) {
            if (value == name) {
                // The same field that output-value sets, so whichever of the two keys comes later
                // decides.
                job.host.outputValue = code;
                return true;
            }
        }
        return false;
    }
    const std::optional<long long> number = Number(value);
    if (!number)
        return false;
    DsplHost& h = job.host;
    // The value is converted to the width of its field; -1 for mode-bits, for example, sets all 32
    // bits.
    const auto n = *number;
    if (key == "model-info")
        h.modelInfoName = static_cast<host::WORD>(n);
    else if (key == "rotation")
        h.rotation = static_cast<host::WORD>(n);
    else if (key == "page-width")
        h.pageWidth = static_cast<host::LONG>(n);
    else if (key == "page-height")
        h.pageHeight = static_cast<host::LONG>(n);
    else if (key == "orientation")
        h.orientation = static_cast<host::SHORT>(n);
    else if (key == "paper")
        h.paperSize = static_cast<host::SHORT>(n);
    else if (key == "x-resolution")
        h.xResolution = static_cast<host::WORD>(n);
    else if (key == "y-resolution")
        h.yResolution = static_cast<host::WORD>(n);
    else if (key == "page-options")
        h.pageOptions = static_cast<host::BYTE>(n);
    else if (key == "param-index")
        h.paramIndex = static_cast<host::WORD>(n);
    else if (key == "tone-level")
        h.toneLevel = static_cast<host::WORD>(n);
    else if (key == "render-options")
        h.renderOptions = static_cast<host::BYTE>(n);
    else if (key == "mode-bits")
        h.modeBits = static_cast<host::DWORD>(n);
    else if (key == "dash-options")
        h.dashOptions = static_cast<host::DWORD>(n);
    else if (key == "output-value")
        h.outputValue = static_cast<host::DWORD>(n);
    else
        return false;
    return true;
}

std::optional<JobDescription> ParseJobDescription(std::string_view text, const std::string& folder,
                                                  std::string& error) {
    JobDescription job = DefaultJob("");
    // Empty marks a module path as not given, until the fallback names are filled in after the
    // last line.
    job.dsplmodPath.clear();
    job.resourcePath.clear();
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // For a last line without a newline `end` is npos, and substr then takes all that is left.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so error messages match the line in
        // the text.
        ++lineNumber;
        // A '#' starts a comment anywhere in the line, so a value cannot contain one.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty())
            continue;
        // Splits at the first '=', so a value may itself contain further ones.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            error = "line " + std::to_string(lineNumber) + ": expected key = value";
            return std::nullopt;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        if (!SetJobKey(job, key, value)) {
            error = "line " + std::to_string(lineNumber) + ": bad key or value \"" + std::string(line) + "\"";
            return std::nullopt;
        }
    }
    if (job.configPath.empty()) {
        error = "no config given";
        return std::nullopt;
    }
    // The folder is put in front as it is, so it must end with a separator or be empty.
    if (!IsAbsolute(job.configPath))
        job.configPath = folder + job.configPath;
    // Taken after the config path is resolved. Relative module paths, given or fallback, start
    // from the config file's folder and not from `folder`: with config "C:\d\m.cfg" the default
    // module is "C:\d\DSPLMOD.DLL".
    const std::string driverFolder = Folder(job.configPath);
    // The pair is copied, but it holds a pointer, so writing through `path` changes the job.
    for (auto [path, fallback] :
         {std::pair{&job.dsplmodPath, "DSPLMOD.DLL"}, std::pair{&job.resourcePath, "ORBRES.DLL"}}) {
        if (path->empty())
            *path = fallback;
        if (!IsAbsolute(*path))
            *path = driverFolder + *path;
    }
    // Tested on the full path, after the folder was added. A length equal to the array size is
    // refused too, since the terminating null needs a place; Load would otherwise cut the path
    // short.
    if (job.configPath.size() >= sizeof job.host.configPath) {
        error = "config path too long";
        return std::nullopt;
    }
    return job;
}

} // namespace driver
