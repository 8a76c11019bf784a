#pragma once
// A process's resident set as the kernel counts it, for the programs that
// measure the real programs from outside.

#include <sys/types.h>

#include <fstream>
#include <string>

namespace korvix::bench {

// The process's resident set, in MB; -1 when it cannot be read.
inline double resident_mb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return -1;
}

}  // namespace korvix::bench
