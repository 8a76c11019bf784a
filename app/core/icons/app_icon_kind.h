#pragma once
// Which drawn tile stands in for an application that has no icon of its own:
// a few well-known applications by bundle identifier, else by the symbol the
// caller would draw, else a plain application tile.

#include <string_view>

namespace korvix_app::icons {

enum class AppIconKind { code, notes, browser, music, terminal, mail, research, write, app };

inline constexpr AppIconKind allAppIconKinds[] = {
    AppIconKind::code,     AppIconKind::notes, AppIconKind::browser,  AppIconKind::music, AppIconKind::terminal,
    AppIconKind::mail,     AppIconKind::research, AppIconKind::write, AppIconKind::app,
};

// The bundle identifier is compared without regard to letter case and wins
// over the symbol; the symbol is compared exactly.
AppIconKind appIconKind(std::string_view bundleID, std::string_view symbol);

}  // namespace korvix_app::icons
