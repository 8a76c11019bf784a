#include "app/core/engine_link/engine_failure.h"

namespace korvix_app::engine_link {

std::string EngineFailure::errorDescription() const {
    switch (kind_) {
        case Kind::rejected:
            return sentence_;
        case Kind::unavailable:
            return "The window engine is missing. Reinstall a complete Korvix app.";
        case Kind::notRunning:
            return "The window engine is not running. Enable Korvix to reconnect.";
        case Kind::timedOut:
            return "The window engine did not respond in time. Your windows remain available through macOS.";
        case Kind::incompatible:
            return "The app and window engine use different protocol versions. Reinstall the complete app.";
        case Kind::permissionDenied:
            return "macOS is not letting Korvix control windows yet. Turn Korvix on in Accessibility settings.";
    }
    return {};
}

}  // namespace korvix_app::engine_link
