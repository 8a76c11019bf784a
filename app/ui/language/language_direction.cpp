#include "app/ui/language/language_direction.h"

#include <QGuiApplication>

#include "app/core/localization/app_languages.h"
#include "app/core/store/app_store.h"

namespace korvix_ui::language {

namespace core = korvix_app;
using core::store::StoreField;

LanguageDirection::LanguageDirection(core::store::AppStore& store)
    : store_(store), before_(QGuiApplication::layoutDirection()) {
    // A language chosen is a settings change; the desktop's languages
    // changing redraws everything.
    changed_ = store_.changed.connect([this](StoreField field) {
        if (field == StoreField::settings || field == StoreField::everything) apply();
    });
    apply();
}

LanguageDirection::~LanguageDirection() {
    changed_.disconnect();
    QGuiApplication::setLayoutDirection(before_);
}

Qt::LayoutDirection LanguageDirection::of(std::string_view language) {
    return core::localization::AppLanguages::isRTL(language) ? Qt::RightToLeft : Qt::LeftToRight;
}

void LanguageDirection::apply() {
    const Qt::LayoutDirection wanted = of(store_.settings().language);
    // Qt tells every widget of a change, so only a real one is made.
    if (QGuiApplication::layoutDirection() != wanted) QGuiApplication::setLayoutDirection(wanted);
}

}  // namespace korvix_ui::language
