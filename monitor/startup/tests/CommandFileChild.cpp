// Parses one command line the way orbmon does, in a process of its own with a bounded address space, and
// says which printer it ended with: "printer NAME". A command file that were read whole, or never ended,
// ends this process instead of the test.
//
//   command_file_child TEXT
#include "CommandFileChild.h"
#include "monitor/startup/CCommandLine.h"

#include <cstdio>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define ORB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORB_ADDRESS_SANITIZER 1
#endif
#endif

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
#ifndef ORB_ADDRESS_SANITIZER // the sanitizer reserves its shadow memory beyond any such bound
    const rlimit bound{kCommandFileChildMemory, kCommandFileChildMemory};
    setrlimit(RLIMIT_AS, &bound);
#endif
    CCommandLine options(argv[1]);
    std::printf("printer %s\n", options.m_szPrinterName);
    return 0;
}
