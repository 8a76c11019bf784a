#pragma once
// The strip overview's search results: one row per matching window, best
// first, with the application's icon, the window's heading and where it is;
// the highlighted row is filled with the brand colour and shows the Return
// symbol. Rows are drawn only as they scroll into view, so a search over a
// thousand windows costs the visible rows. A click chooses the row's window.
// Rows are listed for automation as "overlay.overview.result.<id>".

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <optional>

#include "app/core/overview/overview_model.h"
#include "app/ui/desktop/element_source.h"

namespace korvix_ui::overview {

// The model's results as a list for the view; it reads them where they are.
class OverviewResultsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { windowIDRole = Qt::UserRole + 1, identifierRole };

    explicit OverviewResultsModel(const korvix_app::overview::OverviewModel& model, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const korvix_app::overview::WindowSearchEntry* entry(int row) const;
    // The results were replaced.
    void reload();
    std::optional<int> row(std::int64_t windowID) const;

private:
    const korvix_app::overview::OverviewModel& model_;
};

class OverviewResultsView final : public QListView, public desktop::ElementSource {
    Q_OBJECT
public:
    static constexpr int maximumWidth = 640;
    static constexpr int rowHeight = 48;

    explicit OverviewResultsView(korvix_app::overview::OverviewModel& model, QWidget* parent = nullptr);

    // The results changed: the rows follow.
    void reload();
    // The highlight moved: the row is redrawn and scrolled just into view.
    void followSelection();
    OverviewResultsModel& results() { return *results_; }
    // The rows in view, as automation finds and clicks them.
    std::vector<desktop::PaintedElement> paintedElements() const override;

private:
    korvix_app::overview::OverviewModel& model_;
    OverviewResultsModel* results_;
};

class OverviewResultDelegate final : public QStyledItemDelegate {
public:
    OverviewResultDelegate(const korvix_app::overview::OverviewModel& model, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const korvix_app::overview::OverviewModel& model_;
};

}  // namespace korvix_ui::overview
