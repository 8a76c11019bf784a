/*
 * Chooses the sentence a user reads for an engine failure and recognizes the one rejection that
 * means the engine is busy. Rejections show the sentence they carry as it is; the other kinds look
 * theirs up through the localizer.
 */
#include "app/core/engine_link/engine_failure.h"

#include "app/core/localization/localizer.h"

namespace korvix_app::engine_link {

// The engine's exact wording is the only mark of this case, so kEngineBusy must match it to the
// letter.
bool EngineFailure::isBusy() const { return kind_ == Kind::rejected && sentence_ == kEngineBusy; }

std::string EngineFailure::errorDescription() const {
    switch (kind_) {
        case Kind::rejected:
            return sentence_;
        case Kind::unavailable:
            return localization::L("The window engine is missing. Reinstall a complete Korvix app.");
        case Kind::notRunning:
            return localization::L("The window engine is not running. Enable Korvix to reconnect.");
        case Kind::timedOut:
            return localization::L("The window engine did not respond in time. Your windows remain available through macOS.");
        case Kind::incompatible:
            return localization::L("The app and window engine use different protocol versions. Reinstall the complete app.");
        case Kind::permissionDenied:
            return localization::L("macOS is not letting Korvix control windows yet. Turn Korvix on in Accessibility settings.");
    }
    return {};
}

}  // namespace korvix_app::engine_link
