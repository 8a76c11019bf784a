/*
 * Shows the engine's floating applications as rows, each with a button that adds the application
 * to the strip. refresh() gathers the wanted rows from the live model, rebuilds the widgets only
 * when they differ from the rows last shown, and sets the buttons' enabled state on every call. A
 * click only starts a store task; the list itself changes at a later refresh().
 */
#include "app/ui/general/floating_section.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/runtime/task.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::general {

namespace {

namespace core = korvix_app;
using controls::localized;
using theme::Theme;

}  // namespace

FloatingSection::FloatingSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("general.floating"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    section_ = new controls::FormSection(localized("Floating"), this);
    column->addWidget(section_);
    refresh();
}

bool FloatingSection::refresh() {
    const auto& live = store_.live();
    std::vector<Row> wanted;
    // With the engine stopped, wanted stays empty, so rows left from before are cleared and the
    // result is false.
    if (live.running())
        for (const auto& window : live.floatingApplications()) wanted.push_back({window.id, window.bundleId, window.appName});
    const bool busy = store_.busyOperations() > 0;
    if (wanted != shown_) {
        shown_ = wanted;
        for (QWidget* row : rowWidgets_) {
            // deleteLater() keeps the row alive until control is back in the event loop, so a
            // button is not destroyed inside its own click; hide() takes it off the screen
            // meanwhile.
            row->hide();
            row->deleteLater();
        }
        rowWidgets_.clear();
        buttons_.clear();
        for (const Row& entry : shown_) {
            auto* row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);
            line->addWidget(new design::AppIconView(entry.bundleID, "app", 20, row));
            auto* name = new controls::ThemedLabel(QString::fromStdString(entry.name), theme::Typeface::rowTitle(),
                                                   Theme::ink(), row);
            line->addWidget(name, 1);
            auto* add = new controls::BorderedButton(localized("Add app to strip"), row);
            add->setObjectName(QString::fromStdString("general.add-app." + entry.bundleID));
            // The handler needs its own copy: entry refers into shown_, which a later refresh()
            // replaces.
            const std::string bundleID = entry.bundleID;
            connect(add, &QPushButton::clicked, this, [this, bundleID] {
                core::runtime::spawn(*store_.environment().executor, store_.addAppToStrip(bundleID));
            });
            line->addWidget(add);
            row->setAccessibleName(QString::fromStdString(entry.name));
            section_->addRow(row);
            rowWidgets_.push_back(row);
            buttons_.push_back(add);
        }
    }
    // Outside the rebuild above, so that kept buttons follow the busy state as well as new ones.
    for (QAbstractButton* button : buttons_) button->setEnabled(!busy);
    return !shown_.empty();
}

std::vector<QAbstractButton*> FloatingSection::addButtons() const { return buttons_; }

std::vector<std::string> FloatingSection::names() const {
    std::vector<std::string> names;
    for (const Row& row : shown_) names.push_back(row.name);
    return names;
}

}  // namespace korvix_ui::general
