/*
 * Shows the store's setup findings as a column of rows with thin rules between them, followed by a
 * link that asks the store to check again. refresh() compares the ids of the current findings with
 * those last shown: a different list rebuilds the column, the same list updates the rows in place.
 * Its result tells the caller whether there is anything to show.
 */
#include "app/ui/general/mac_setup_section.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/core/store/app_store.h"
#include "app/ui/controls/empty_layout.h"
#include "app/ui/controls/accent_link.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/general/setup_finding_row.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::general {

namespace {

namespace core = korvix_app;
using controls::localized;

// The rule between two findings, as the card draws between its rows.
class Rule final : public QWidget {
public:
    explicit Rule(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is resolved at each paint, so a repaint after an appearance change picks up
        // the new one.
        painter.fillRect(rect(), theme::Theme::line().resolve(theme::Appearance::current()));
    }
};

}  // namespace

MacSetupSection::MacSetupSection(core::store::AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    section_ = new controls::FormSection(localized("Worth fixing on this Mac"), this);
    column->addWidget(section_);
    // The rows live in one holder, so the link stays last.
    rowsHolder_ = new QWidget;
    auto* rows = new QVBoxLayout(rowsHolder_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2 * controls::FormSection::rowPaddingV + 1);
    section_->addRow(rowsHolder_);
    checkAgain_ = new controls::AccentLink(localized("Check again"), "general.check-again",
                                           [this] { store_.refreshSetupFindings(); });
    section_->addRow(checkAgain_);
    controls::settingAnchor(this, "general.mac-setup");
    refresh();
}

bool MacSetupSection::refresh() {
    const auto findings = store_.setupRows();
    std::vector<std::string> ids;
    for (const auto& finding : findings) ids.push_back(finding.id());
    // The comparison covers order as well as content, so the same ids in another order also
    // rebuild. With no findings on the first call, both lists are empty and nothing is built.
    if (ids != shownIDs_) {
        // Another list of findings: rows made again (a row's own dialog goes with it).
        shownIDs_ = ids;
        controls::emptyLayout(rowsHolder_->layout());
        rows_.clear();
        for (const auto& finding : findings) {
            // rows_ is still empty for the first finding, so rules fall only between rows: three
            // findings get two rules.
            if (!rows_.empty()) rowsHolder_->layout()->addWidget(new Rule(rowsHolder_));
            auto* row = new SetupFindingRow(store_, finding, false, rowsHolder_);
            rowsHolder_->layout()->addWidget(row);
            rows_.push_back(row);
        }
    } else {
        // Equal id lists mean that rows_[i] and findings[i] belong together. A row whose finding
        // is unchanged is still refreshed, because its outcome in the store may have moved on, for
        // example from working to fixed.
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i]->finding() != findings[i])
                rows_[i]->setFinding(findings[i]);
            else
                rows_[i]->refresh();
        }
    }
    return !rows_.empty();
}

}  // namespace korvix_ui::general
