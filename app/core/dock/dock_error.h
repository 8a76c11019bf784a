#pragma once
// Why a Dock operation did not happen; every text tells the user what became
// of their Dock.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvix_app::dock {

enum class DockError : std::uint8_t {
    needsConfirmation,
    noneInstalled,
    empty,
    cannotRead,
    cannotBackUp,
    cannotWrite,
    cannotRestart,
    noBackup,
    backupUnreadable,
    leaseUnreadable,
};

// The English text, which is also its localisation key.
std::string_view englishDescription(DockError error);
// The text in the language in use.
std::string localizedDescription(DockError error);

}  // namespace korvix_app::dock
