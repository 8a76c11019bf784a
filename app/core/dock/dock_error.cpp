/*
 * Gives each Dock error its English sentence and looks up the translation with that same sentence
 * as the key, so rewording a text here also changes the key it is looked up by.
 */
#include "app/core/dock/dock_error.h"

#include "app/core/localization/localizer.h"

namespace korvix_app::dock {

// The view points at string literals, so it stays valid for the life of the program.
std::string_view englishDescription(DockError error) {
    switch (error) {
        case DockError::needsConfirmation: return "Confirm the Dock change first.";
        case DockError::noneInstalled:
            return "None of this profile\u2019s Dock apps are installed on this Mac, so the Dock was not changed.";
        case DockError::empty: return "This profile\u2019s Dock has no apps, so the Dock was not changed.";
        case DockError::cannotRead: return "Korvix could not read your Dock, so the Dock was not changed.";
        case DockError::cannotBackUp:
            return "Korvix could not save a copy of your Dock first, so the Dock was not changed.";
        case DockError::cannotWrite: return "macOS did not accept the Dock change. Your Dock is as it was.";
        case DockError::cannotRestart: return "The Dock did not restart. Your Dock is as it was.";
        case DockError::noBackup: return "There is no saved copy of your original Dock.";
        case DockError::backupUnreadable:
            return "The saved copy of your original Dock could not be read. It was set aside, and your Dock was not "
                   "changed.";
        case DockError::leaseUnreadable:
            return "Korvix could not read where your Dock was before it moved it to the left. That note was set "
                   "aside, and the Dock was left where it is.";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point out a missing case.
    return "";
}

std::string localizedDescription(DockError error) { return localization::L(englishDescription(error)); }

}  // namespace korvix_app::dock
