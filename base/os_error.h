#pragma once
// The operating system's text for an error number, as the engine reports it in
// replies and log lines: "No such file or directory (os error 2)". The
// application shows these texts and `validate-config` prints them, so the form stays.

#include <cstring>
#include <string>

namespace korvix {

inline std::string os_error_text(int code) {
    return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

}  // namespace korvix
