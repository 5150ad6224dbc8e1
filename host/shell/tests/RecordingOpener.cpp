// A stand-in for the desktop's opener: writes each argument it was given on a line of its own to the file
// named by ORB_OPENED_FILE (written whole, then renamed into place, so a reader sees all or nothing).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* target = std::getenv("ORB_OPENED_FILE");
    if (target == nullptr)
        return 2;
    std::string partial = std::string(target) + ".part";
    std::FILE* out = std::fopen(partial.c_str(), "w");
    if (out == nullptr)
        return 2;
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, "%s\n", argv[i]);
    std::fclose(out);
    return std::rename(partial.c_str(), target) == 0 ? 0 : 2;
}
