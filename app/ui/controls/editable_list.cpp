/*
 * Shows the caller's entries as rows of fixed height above a bar with add and remove buttons, and
 * turns mouse, keyboard and menu input into the callbacks of its config. A gesture changes no
 * entry and no selection by itself: the list reports it, and new state comes back through setItems
 * and setSelection. Rows keep no selected flag but compare their id with selection_ while
 * painting, so relayout repaints them. Callbacks may be empty and are tested before each call.
 */
#include "app/ui/controls/editable_list.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "app/core/localization/localizer.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/theme/action_text.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

namespace {

using theme::Appearance;
using theme::Theme;

constexpr int dragThreshold = 6;

// A hairline in the separator colour of the look in force.
class Rule final : public QWidget {
public:
    explicit Rule(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::line().resolve(Appearance::current()));
    }
};

// Draws the drop line over the rows.
class DropLine final : public QWidget {
public:
    explicit DropLine(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::brand().resolve(Appearance::current()));
    }
};

}  // namespace

// One row: the caller's view over the selection fill, taking the gestures.
class EditableListRow final : public QWidget {
public:
    // Takes over the caller's view as its child. The view still receives the mouse itself, so a
    // control inside it works, and events it ignores pass up to the row. The index is the entry's
    // position when the row was made; a new order needs new rows, which setItems creates.
    EditableListRow(EditableList& list, std::string id, QWidget* content, int index)
        : QWidget(list.table()), list_(list), id_(std::move(id)), index_(index) {
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(8, 4, 8, 4);
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        box->addWidget(content, 1, Qt::AlignVCenter);
        setObjectName(QStringLiteral("editableList.row"));
        setFixedHeight(int(std::lround(list.config_.rowHeight)));
        // The row height less the 4-point margins above and below: a row of 36 leaves 28 for the
        // content.
        content->setMinimumHeight(std::max(0, int(std::lround(list.config_.rowHeight)) - 8));
    }
    const std::string& id() const { return id_; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (list_.selection_ != id_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::brand().resolve(Appearance::current());
        fill.setAlphaF(0.18f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 6, 6);
        painter.fillPath(shape, fill);
    }
    // Other buttons go to the base class, so a right click opens the menu without selecting the
    // row. The list takes the focus so that the Delete key reaches its keyPressEvent.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        pressedAt_ = event->position();
        dragging_ = false;
        list_.setFocus(Qt::MouseFocusReason);
        list_.rowPressed(id_);
    }
    // Only vertical travel counts: 5 points is still a click, 6 begins a drag. Once begun, the
    // drag goes on even when the pointer returns to its start. The position is mapped to the table
    // because drop places are counted from its top.
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!pressedAt_ || !list_.config_.onMove) return;
        if (!dragging_ && std::abs(event->position().y() - pressedAt_->y()) < dragThreshold) return;
        dragging_ = true;
        list_.rowDragged(index_, mapTo(list_.table(), event->position().toPoint()).y(), false);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The drop is reported first. Its callback may rebuild the list, and the lines after it
        // still touch this row, which works because setItems defers the deletion.
        if (dragging_) list_.rowDragged(index_, mapTo(list_.table(), event->position().toPoint()).y(), true);
        pressedAt_.reset();
        dragging_ = false;
    }
    // The first click of the pair has already gone through mousePressEvent. The base class is not
    // called, since its default handling would treat this event as another press.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) list_.rowDoubleClicked(id_);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (QMenu* menu = list_.contextMenuFor(id_)) menu->popup(event->globalPos());
    }

private:
    EditableList& list_;
    std::string id_;
    int index_;
    std::optional<QPointF> pressedAt_;
    bool dragging_ = false;
};

EditableList::EditableList(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    table_ = new QWidget(this);
    rows_ = new QVBoxLayout(table_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // The stretch keeps the rows at the top and must stay the last item, as setItems inserts in
    // front of it.
    rows_->addStretch(1);
    column->addWidget(table_);
    auto* divider = new Rule(this);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(24);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    add_ = new SymbolButton("plus", Theme::ink(), 12, QSize(28, 24), config_.addLabel, bar);
    add_->setObjectName(QStringLiteral("editableList.add"));
    connect(add_, &QAbstractButton::clicked, this, [this] {
        if (config_.onAdd) config_.onAdd();
    });
    buttons->addWidget(add_);
    auto* rule = new Rule(bar);
    rule->setFixedSize(1, 16);
    buttons->addWidget(rule, 0, Qt::AlignVCenter);
    remove_ = new SymbolButton("minus", Theme::ink(), 12, QSize(28, 24), config_.removeLabel, bar);
    remove_->setObjectName(QStringLiteral("editableList.remove"));
    connect(remove_, &QAbstractButton::clicked, this, [this] { deleteSelection(); });
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    column->addWidget(bar);
    relayout();
}

// Replaces all rows and leaves the selection as it is. Old rows are hidden at once but deleted
// later, because the call may come from a callback that one of them is still running. A view
// passed in again is moved to its new row before the old row goes.
void EditableList::setItems(std::vector<Item> items) {
    for (EditableListRow* row : rowViews_) {
        row->hide();
        row->deleteLater();
    }
    rowViews_.clear();
    items_ = std::move(items);
    int index = 0;
    for (const Item& item : items_) {
        auto* row = new EditableListRow(*this, item.id, item.row, index++);
        rows_->insertWidget(rows_->count() - 1, row);
        rowViews_.push_back(row);
    }
    relayout();
}

void EditableList::setSelection(std::optional<std::string> id) {
    selection_ = std::move(id);
    relayout();
}

std::vector<std::string> EditableList::ids() const {
    std::vector<std::string> out;
    for (const Item& item : items_) out.push_back(item.id);
    return out;
}

// The row is valid until the next setItems. An unknown id gives null, and of duplicate ids the
// first row wins.
QWidget* EditableList::rowOf(const std::string& id) const {
    for (EditableListRow* row : rowViews_)
        if (row->id() == id) return row;
    return nullptr;
}

void EditableList::relayout() {
    // An empty list keeps the height of one row.
    const int count = std::max<int>(1, int(items_.size()));
    table_->setFixedHeight(int(std::lround(config_.rowHeight * count)));
    // The selection may name an entry that is gone: the caller decides what it deletes.
    remove_->setEnabled(selection_.has_value());
    for (EditableListRow* row : rowViews_) row->update();
}

void EditableList::deleteSelection() {
    if (selection_ && config_.onDelete) config_.onDelete(*selection_);
}

void EditableList::rowPressed(const std::string& id) {
    if (config_.onSelect) config_.onSelect(id);
}

void EditableList::rowDoubleClicked(const std::string& id) {
    if (config_.onEdit) config_.onEdit(id);
}

// Turns a height in the table into the gap between rows nearest to it, from 0 (above the first) to
// the count (below the last). With rows 30 high, y = 40 gives 1 and y = 50 gives 2.
int EditableList::dropDestination(double y) const {
    const int count = int(items_.size());
    const int at = int(std::lround(y / config_.rowHeight));
    return std::clamp(at, 0, count);
}

// Runs for each move of a drag and once more for the drop. Moves only place the line; the drop
// removes it and reports the move.
void EditableList::rowDragged(int source, double y, bool dropped) {
    const int destination = dropDestination(y);
    if (!dropped) {
        if (!dropLine_) dropLine_ = new DropLine(table_);
        // Centres the 2-point line on the gap and keeps it inside the table. With three rows of
        // 30, gap 1 puts it at 29, gap 0 at 0 instead of -1, and gap 3 at 88 instead of 89.
        dropLine_->setGeometry(0, std::clamp(int(std::lround(destination * config_.rowHeight)) - 1, 0, table_->height() - 2),
                               table_->width(), 2);
        dropLine_->show();
        dropLine_->raise();
        return;
    }
    if (dropLine_) {
        dropLine_->deleteLater();
        dropLine_ = nullptr;
    }
    // Dropped where it was: no move.
    if (destination == source || destination == source + 1) return;
    // The destination counts gaps with the dragged row still in place. Row 1 has gap 1 above it
    // and gap 2 below, so both were ruled out above; dropping it below row 2 reports 3.
    if (config_.onMove) config_.onMove({source}, destination);
}

// Builds a new menu for the row under the pointer, whatever is selected. It deletes itself on
// closing, because popup returns at once and nobody waits for it. The actions copy the id, since
// the row it came from may be replaced while the menu is open.
QMenu* EditableList::contextMenuFor(const std::string& id) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (config_.extraMenu) config_.extraMenu(*menu, id);
    menu->addAction(theme::actionText(config_.editLabel), this, [this, id] {
        if (config_.onEdit) config_.onEdit(id);
    });
    menu->addSeparator();
    menu->addAction(theme::actionText(korvix_app::localization::L("Delete")), this, [this, id] {
        if (config_.onDelete) config_.onDelete(id);
    });
    return menu;
}

// Both keys are consumed even when nothing is selected; others go on to the base class.
void EditableList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        deleteSelection();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace korvix_ui::controls
