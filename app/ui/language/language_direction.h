#pragma once
// Every Korvix window runs in the direction of the application's language,
// and turns at once when the language changes: chosen in General, or the
// desktop's languages changing while it is "System". The direction is the
// application's own (QGuiApplication::layoutDirection), which every window
// takes unless it fixes its own, as a strip miniature runs left to right in
// every language.
//
//   language::LanguageDirection direction(store);  // for the life of the windows

#include <Qt>
#include <string_view>

#include "app/core/signals/signal.h"

namespace korvix_app::store {
class AppStore;
}  // namespace korvix_app::store

namespace korvix_ui::language {

class LanguageDirection {
public:
    explicit LanguageDirection(korvix_app::store::AppStore& store);
    // The application's direction goes back to what it was.
    ~LanguageDirection();
    LanguageDirection(const LanguageDirection&) = delete;
    LanguageDirection& operator=(const LanguageDirection&) = delete;

    // The direction of a language code, "system" read as the language it resolves to.
    static Qt::LayoutDirection of(std::string_view language);

private:
    void apply();

    korvix_app::store::AppStore& store_;
    Qt::LayoutDirection before_;
    korvix_app::signals::Connection changed_;
};

}  // namespace korvix_ui::language
