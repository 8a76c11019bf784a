#include "app/core/icons/app_icon_kind.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace korvix_app::icons {

namespace {

struct IconKindRow {
    std::vector<std::string_view> values;
    AppIconKind kind;
};

}  // namespace

AppIconKind appIconKind(std::string_view bundleID, std::string_view symbol) {
    // Entries here must be written in lower case: the folded argument is compared with them
    // exactly, so one with a capital would never match.
    static const IconKindRow byBundle[] = {
        {{"com.apple.dt.xcode", "com.microsoft.vscode", "com.todesktop.230313mzl4w4u92", "dev.zed.zed"},
         AppIconKind::code},
        {{"com.apple.notes"}, AppIconKind::notes},
        {{"com.apple.safari", "com.google.chrome", "org.mozilla.firefox", "company.thebrowser.browser"},
         AppIconKind::browser},
        {{"com.apple.music"}, AppIconKind::music},
        {{"com.apple.terminal", "com.googlecode.iterm2", "com.mitchellh.ghostty"}, AppIconKind::terminal},
        {{"com.apple.mail"}, AppIconKind::mail},
    };
    static const IconKindRow bySymbol[] = {
        {{"chevron.left.forwardslash.chevron.right"}, AppIconKind::code},
        {{"note.text"}, AppIconKind::notes},
        {{"safari", "compass"}, AppIconKind::browser},
        {{"music.note"}, AppIconKind::music},
        {{"terminal"}, AppIconKind::terminal},
        {{"envelope", "envelope.fill"}, AppIconKind::mail},
        {{"doc.text.magnifyingglass"}, AppIconKind::research},
        {{"pencil"}, AppIconKind::write},
    };
    // ASCII folding only: every identifier in the table is ASCII.
    std::string lowered(bundleID);
    // The unsigned char parameter keeps std::tolower defined for bytes above 0x7F, which a signed
    // char would pass as negative values.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const auto& row : byBundle)
        if (std::find(row.values.begin(), row.values.end(), lowered) != row.values.end()) return row.kind;
    for (const auto& row : bySymbol)
        if (std::find(row.values.begin(), row.values.end(), symbol) != row.values.end()) return row.kind;
    return AppIconKind::app;
}

}  // namespace korvix_app::icons
