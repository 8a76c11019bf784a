/*
 * Builds the text of an error: a fixed prefix per kind, then the stored message, which
 * InvalidWindow leaves out.
 */
#include "engine/core/engine_error.h"

namespace korvix_engine::core {

std::string EngineError::display() const {
    switch (kind_) {
        case Kind::InvalidWindow: return "Invalid window";
        case Kind::InvalidConfig: return "Invalid configuration: " + message_;
        case Kind::ConfigurationWatcher: return "Watching config file: " + message_;
        case Kind::NotFound: return "Not found: " + message_;
        case Kind::PermissionDenied: return "Permission denied: " + message_;
        case Kind::InvalidInput: return "Invalid input: " + message_;
        case Kind::IO: return "IO error: " + message_;
        case Kind::Generic: return "Generic error: " + message_;
    }
    // Reached only if kind_ holds a value outside the enumerators; without a default label,
    // compilers can warn when a new kind lacks its case.
    return message_;
}

}  // namespace korvix_engine::core
