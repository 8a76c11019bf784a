/*
 * Builds the panel's content and keeps it in step with the store and its live state. Both change
 * signals lead to refresh(), which updates the header, banner, blocked or layout part and the
 * rows, then fits the height. Rows come from model_ as groups of items; their widgets are kept by
 * id in rows_, stand in blocks_, and can wait in spare_ once their id is gone. Clicks, Return and
 * key equivalents meet in activate(), which runs the model's action and refreshes. The owner hears
 * of size, hiding and loss of the key state through onResize, onHidden and onResignedKey.
 */
#include "app/ui/panel/menu_popover_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/core/identity/app_identity.h"
#include "app/core/localization/app_languages.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/menu_panel/panel_sections.h"
#include "app/core/profiles/confirmation_content.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/banner_view.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/motion/motion.h"
#include "app/ui/panel/focused_window_section.h"
#include "app/ui/panel/panel_row.h"
#include "app/ui/panel/panel_sections_view.h"
#include "app/ui/panel/quit_button.h"
#include "app/ui/sheets/confirmation_sheet.h"
#include "app/ui/panel/qt_text.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::panel {

using korvix_app::localization::L;
using korvix_app::menu_panel::BannerArea;
using korvix_app::menu_panel::HighlightMove;
using korvix_app::menu_panel::MenuPopoverItem;
using korvix_app::menu_panel::PanelHeader;
using theme::Appearance;
using theme::Theme;

namespace {


// A hairline between the panel's parts, inset 16 points on both sides.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(16, 0, width() - 32, 1), Theme::line().resolve(Appearance::current()));
    }
};

QWidget* box(QWidget* parent, QMargins margins, QVBoxLayout** layout) {
    auto* widget = new QWidget(parent);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(margins);
    column->setSpacing(0);
    if (layout) *layout = column;
    return widget;
}

}  // namespace

MenuPopoverView::MenuPopoverView(std::shared_ptr<korvix_app::store::AppStore> store, Services services, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), services_(std::move(services)), model_(store_, services_.rows),
      noticeID_(korvix_app::ids::Uuid::random()) {
    const QString product = qtext(std::string(korvix_app::identity::ProductInfo::name));
    setObjectName("popover");
    setAccessibleName(product);
    setWindowTitle(product);
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(int(korvix_app::menu_panel::panelWidth));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    root->addWidget(scroll_);

    content_ = new QWidget();
    stack_ = new QVBoxLayout(content_);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    scroll_->setWidget(content_);
    // After setWidget, which fills the content's background: the panel paints
    // its own, and an opaque content would hide the rows from the desktop's
    // list of what the window shows.
    content_->setAutoFillBackground(false);

    header_ = new PanelHeaderView(*store_, content_);
    stack_->addWidget(header_);

    QVBoxLayout* bannerLayout = nullptr;
    bannerSlot_ = box(content_, QMargins(8, 0, 8, 8), &bannerLayout);
    bannerSlot_->setVisible(false);
    stack_->addWidget(bannerSlot_);
    stack_->addWidget(divider());

    blocked_ = new BlockedView(*store_, content_);
    stack_->addWidget(blocked_);
    // services_.defaults is dereferenced at once, so the caller has to supply it.
    layout_ = new LayoutSectionView(*store_, *services_.defaults, services_.screenName, content_);
    stack_->addWidget(layout_);

    groupsBox_ = box(content_, QMargins(), &groupsLayout_);
    stack_->addWidget(groupsBox_);

    QVBoxLayout* fieldLayout = nullptr;
    fieldBox_ = box(content_, QMargins(8, 4, 8, 4), &fieldLayout);
    fieldBox_->hide();
    commandField_ = new QLineEdit(fieldBox_);
    fieldLayout->addWidget(commandField_);
    commandField_->setObjectName("popover.search");
    commandField_->setAccessibleName(qtext(L("Search commands")));
    commandField_->setPlaceholderText(qtext(L("Search")));
    commandField_->setClearButtonEnabled(true);
    // The typed text clear of the field's rounded edge.
    commandField_->setTextMargins(4, 0, 0, 0);
    connect(commandField_, &QLineEdit::textChanged, this, [this](const QString& query) {
        const std::string value = query.toStdString();
        // refreshRows() may write the query into the field, which emits textChanged again; an
        // equal value ends that round here. A typed change from "d" to "do" differs, so it is
        // stored and the rows are rebuilt.
        if (model_.state().commandQuery == value) return;
        model_.state().commandQuery = value;
        refresh();
    });

    // Made once and left out of the layout: placeBlock() puts it into the block that starts with
    // the row "more" when it is wanted.
    focusedWindow_ = new FocusedWindowSection(*store_, services_.rows.dismiss, content_);
    focusedWindow_->hide();

    stack_->addWidget(divider());
    auto* footer = new QWidget(content_);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 10, 16, 10);
    footerRow->setSpacing(8);
    version_ = new controls::ThemedLabel(
        qtext(korvix_app::localization::formatText(L("Version %@"), korvix_app::store::AppStore::currentVersion())),
        theme::Typeface::callout(), Theme::inkMuted(), footer);
    footerRow->addWidget(version_);
    footerRow->addStretch(1);
    footerRow->addWidget(new QuitButton(services_.quit, footer));
    stack_->addWidget(footer);

    storeChanged_ = store_->changed.connect([this](auto) { refresh(); });
    engineChanged_ = store_->live().changed.connect([this](auto) { refresh(); });
    // The panel's keys win over whichever control inside has the focus (the
    // search field, a switch, a segmented picker).
    qApp->installEventFilter(this);
    refresh();
}

MenuPopoverView::~MenuPopoverView() {
    // Both handlers capture this, so they have to be cut off before the members go.
    storeChanged_.disconnect();
    engineChanged_.disconnect();
    if (noticeTimer_) store_->environment().executor->cancel(noticeTimer_);
    // The Dock question outlives the panel: answering it needs only the store.
}

QWidget* MenuPopoverView::divider() { return new Divider(content_); }

double MenuPopoverView::maxHeight() const {
    return korvix_app::menu_panel::panelMaxHeight(services_.statusScreenHeight ? services_.statusScreenHeight()
                                                                               : std::nullopt);
}

PanelRow* MenuPopoverView::row(const std::string& id) const {
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}

// One pass over the whole panel. The flag drops a call that arrives while a pass is under way
// instead of queueing it. Language and motion settings come first, so the parts below are updated
// under the new ones.
void MenuPopoverView::refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    const auto& settings = store_->settings();
    const bool rtl = korvix_app::localization::AppLanguages::isRTL(settings.language);
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    setLocale(controls::applicationLocale());
    motion::setMotionRoot(this, settings.configuration.reducedMotion);

    header_->present(PanelHeader::make(*store_));
    refreshBanner();
    const bool blocked = korvix_app::menu_panel::BlockedState::shown(*store_);
    blocked_->setVisible(blocked);
    layout_->setVisible(!blocked);
    if (blocked)
        blocked_->refresh();
    else
        layout_->refresh();
    refreshRows();
    refreshing_ = false;
    // Runs with the flag down again, so a refresh set off while posted events are sent or the
    // owner reacts to the new size is carried out.
    fitHeight();
}

void MenuPopoverView::refreshBanner() {
    const BannerArea area = BannerArea::make(*store_, noticeID_);
    if (area.kind != BannerArea::Kind::notice) {
        // The notice's clock runs only while it is shown.
        if (noticeTimer_) store_->environment().executor->cancel(noticeTimer_);
        noticeTimer_ = {};
        timedNotice_.reset();
    }
    if (area.kind == BannerArea::Kind::none) {
        bannerSlot_->setVisible(false);
        return;
    }
    // The actions hold the store weakly, so a banner widget that lingers does not keep it alive.
    const std::weak_ptr<korvix_app::store::AppStore> weak = store_;
    std::function<void()> perform;
    std::function<void()> dismiss;
    if (area.kind == BannerArea::Kind::banner) {
        perform = [weak, banner = *area.banner] {
            if (auto store = weak.lock()) store->performBannerAction(banner);
        };
        dismiss = [weak] {
            if (auto store = weak.lock()) store->dismissBanner();
        };
    } else {
        // A refresh with a notice shown comes through here, but only a text other than the timed
        // one gets a new id and a new clock; an unchanged notice stays on its first clock.
        if (timedNotice_ != store_->notice()) {
            noticeID_ = korvix_app::ids::Uuid::random();
            scheduleNoticeClear(*store_->notice());
        }
        perform = [] {};
        dismiss = [weak] {
            if (auto store = weak.lock()) store->setNotice(std::nullopt);
        };
    }
    // Made a second time because noticeID_ may have changed since area was built, and the banner
    // shown has to be made with the new one.
    auto banner = *BannerArea::make(*store_, noticeID_).banner;
    if (!banner_) {
        banner_ = new controls::BannerView(banner, perform, dismiss, services_.announce, bannerSlot_);
        bannerSlot_->layout()->addWidget(banner_);
    } else {
        if (!(banner_->banner() == banner)) banner_->setBanner(banner);
        banner_->setActions(perform, dismiss);
    }
    bannerSlot_->setVisible(true);
}

void MenuPopoverView::scheduleNoticeClear(const std::string& notice) {
    auto& executor = *store_->environment().executor;
    if (noticeTimer_) executor.cancel(noticeTimer_);
    timedNotice_ = notice;
    QPointer<MenuPopoverView> self(this);
    const std::weak_ptr<korvix_app::store::AppStore> weak = store_;
    // The clock may run out after the panel or the store is gone, so the task keeps neither alive
    // and checks both.
    noticeTimer_ = executor.postAfter(korvix_app::runtime::seconds(BannerArea::noticeSeconds), [self, weak, notice] {
        auto store = weak.lock();
        if (!self || !store) return;
        // Forgotten before the store is touched: this timer has fired, and a refresh that follows
        // setNotice should find nothing to cancel.
        self->noticeTimer_ = {};
        // A newer notice has its own six seconds.
        if (store->notice() == notice) store->setNotice(std::nullopt);
    });
}

// Brings the widgets in line with the model in a fixed order: the number of blocks, then the rows
// by id, then the layout of the blocks whose content changed. placeBlock() looks rows up through
// rows_, so rows_ has to be replaced before that last step.
void MenuPopoverView::refreshRows() {
    groups_ = model_.groups();
    const auto& state = model_.state();
    const bool running = store_->live().running();
    const auto& target = store_->live().windowTarget();

    // Blocks go from the end even when their rows live on: with 4 blocks and 3 groups the fourth
    // is dropped, and placeBlock() below moves its kept rows to their new block before the
    // deferred deletion takes its children.
    while (blocks_.size() > groups_.size()) {
        // Out of the layout now; deleted once the events under way are over.
        for (QWidget* gone : {blocks_.back().divider, blocks_.back().block}) {
            gone->hide();
            groupsLayout_->removeWidget(gone);
            gone->deleteLater();
        }
        blocks_.pop_back();
    }
    while (blocks_.size() < groups_.size()) {
        GroupBlock block;
        block.divider = new Divider(groupsBox_);
        block.block = box(groupsBox_, QMargins(8, 6, 8, 6), &block.layout);
        groupsLayout_->addWidget(block.divider);
        groupsLayout_->addWidget(block.block);
        blocks_.push_back(block);
    }

    // The rows by id: kept ones are reused, so hovering and pressing survive a redraw.
    std::map<std::string, PanelRow*, std::less<>> kept;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        for (const auto& item : groups_[i]) {
            auto found = rows_.find(item.id);
            PanelRow* widget = nullptr;
            if (found != rows_.end()) {
                widget = found->second;
                // Taking a found row out leaves in rows_ just the ones no item claims. Going from
                // ids a, b, c to a, c, d, the loop reuses a and c, takes a spare or new widget for
                // d, and b remains. Ids must be unique across the groups, or the later item would
                // replace the earlier one in kept.
                rows_.erase(found);
            } else {
                widget = makeRow(blocks_[i].block);
            }
            kept[item.id] = widget;
            widget->present(item, state.highlighted);
        }
    }
    // Gone rows wait hidden for another id (one may be running its click); a
    // search that narrows and widens again makes no widgets anew.
    for (auto& [id, widget] : rows_) {
        widget->hide();
        widget->setLit(false);
        if (spare_.size() < maxSpareRows) {
            // Kept outside the blocks, which may go.
            widget->setParent(groupsBox_);
            spare_.push_back(widget);
        } else {
            widget->deleteLater();
        }
    }
    rows_ = std::move(kept);

    bool fieldShown = false;
    bool windowShown = false;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        const auto& rows = groups_[i];
        const bool field = state.commandsExpanded &&
                           std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.id == "commands"; });
        const bool window =
            !rows.empty() && rows.front().id == "more" && state.moreExpanded && running && target.has_value();
        fieldShown = fieldShown || field;
        windowShown = windowShown || window;
        std::vector<std::string> ids;
        ids.reserve(rows.size());
        for (const auto& item : rows) ids.push_back(item.id);
        GroupBlock& block = blocks_[i];
        // Laying out again is limited to a block whose ids or extras changed. A change that alters
        // just a row's content has been dealt with by present() above, and the block is left as it
        // stands.
        if (ids != block.ids || field != block.withField || window != block.withWindow) {
            block.ids = std::move(ids);
            block.withField = field;
            block.withWindow = window;
            placeBlock(block, rows, field, window);
        }
    }

    if (!fieldShown && fieldBox_->isVisible()) fieldBox_->hide();
    if (fieldShown) {
        const QString query = qtext(state.commandQuery);
        // setText moves the cursor to the end, so it is kept for a query changed from elsewhere;
        // after typing, the two are already equal.
        if (commandField_->text() != query) commandField_->setText(query);
    }
    if (windowShown) {
        focusedWindow_->present(*target);
    } else {
        focusedWindow_->hide();
    }
}

// Refills one block from nothing. Deleting a layout item leaves its widget alive, so the rows are
// simply added again in the new order.
void MenuPopoverView::placeBlock(GroupBlock& block, const std::vector<MenuPopoverItem>& rows, bool field,
                                 bool window) {
    while (QLayoutItem* item = block.layout->takeAt(0)) delete item;
    for (const auto& item : rows) {
        PanelRow* widget = row(item.id);
        if (!widget) continue;
        // setParent hides a widget, so the show() below is needed for a row that was moved or
        // spare.
        if (widget->parentWidget() != block.block) widget->setParent(block.block);
        block.layout->addWidget(widget);
        widget->show();
        if (field && item.id == "commands") {
            fieldBox_->setParent(block.block);
            block.layout->addWidget(fieldBox_);
            fieldBox_->show();
            commandField_->setFocus();
        }
    }
    if (window) {
        focusedWindow_->setParent(block.block);
        block.layout->addSpacing(6);
        block.layout->addWidget(focusedWindow_);
        block.layout->addSpacing(2);
        focusedWindow_->show();
    }
}

// A spare row comes back with its connections already made and still under groupsBox_; block is
// used just for a new one, and placeBlock() moves the spare.
PanelRow* MenuPopoverView::makeRow(QWidget* block) {
    if (!spare_.empty()) {
        PanelRow* widget = spare_.back();
        spare_.pop_back();
        return widget;
    }
    // Made in the block it will stand in: moving a widget costs.
    auto* widget = new PanelRow(block);
    // The row's id is read when it is used: a spare row serves other ids later.
    connect(widget, &QAbstractButton::clicked, this, [this, widget] { activate(widget->rowID().toStdString()); });
    // Leaving clears the highlight only where it is still this row's. If the arrow keys moved it
    // from a to b while the pointer rested on a, leaving a keeps b highlighted.
    widget->onHover = [this, widget](bool inside) {
        const std::string id = widget->rowID().toStdString();
        auto& highlighted = model_.state().highlighted;
        if (inside) {
            highlighted = id;
        } else if (highlighted == id) {
            highlighted.reset();
        }
        showLit();
    };
    return widget;
}

// Sets the lit state alone, without asking the model for its groups again. A disabled row can hold
// the highlight but is not shown lit.
void MenuPopoverView::showLit() {
    const auto& highlighted = model_.state().highlighted;
    for (const auto& group : groups_) {
        for (const auto& item : group) {
            if (auto* widget = row(item.id)) widget->setLit(highlighted == item.id && !item.disabled);
        }
    }
}

void MenuPopoverView::scrollToHighlight() {
    const auto& highlighted = model_.state().highlighted;
    if (!highlighted) return;
    if (auto* widget = row(*highlighted)) scroll_->ensureWidgetVisible(widget, 0, 0);
}

void MenuPopoverView::moveHighlight(HighlightMove move) {
    model_.move(move);
    refreshRows();
    showLit();
    scrollToHighlight();
}

// The shared way in for clicks, Return and key equivalents. The model runs first and may ask for
// the Dock question by a flag in its state. refresh() follows even when nothing ran, and the
// model's result goes back to the caller.
bool MenuPopoverView::activate(const std::optional<std::string>& id) {
    const bool ran = model_.activate(id);
    if (model_.state().confirmDockRestore) confirmDockRestore();
    refresh();
    return ran;
}

void MenuPopoverView::confirmDockRestore() {
    if (dockConfirmation_) return;
    korvix_app::profiles::ConfirmationContent content;
    content.title = L("Restore My Original Dock");
    content.message = L("Folders and the Trash in your Dock are not touched.");
    content.confirmLabel = L("Restore My Original Dock");
    const std::weak_ptr<korvix_app::store::AppStore> weak = store_;
    QPointer<MenuPopoverView> self(this);
    // Both answers lower the flag, otherwise the next activation would open the question again.
    // The guard is for an answer given after the panel is gone.
    const auto settle = [self] {
        if (self) self->model_.state().confirmDockRestore = false;
    };
    // The panel is not passed as a parent, so deleting the panel does not take the question along;
    // the sheet deletes itself when closed.
    dockConfirmation_ = new sheets::ConfirmationSheet(
        content,
        [weak, settle] {
            settle();
            if (auto store = weak.lock()) store->restoreOriginalDock();
        },
        settle);
    dockConfirmation_->setAttribute(Qt::WA_DeleteOnClose);
    dockConfirmation_->show();
}

void MenuPopoverView::fitHeight() {
    content_->setFixedWidth(int(korvix_app::menu_panel::panelWidth));
    // The parts that changed ask for a new layout by posted events; measure after them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    stack_->activate();
    const int wanted = stack_->hasHeightForWidth() ? stack_->heightForWidth(content_->width())
                                                   : stack_->sizeHint().height();
    // Content of 900 with room for 700 gives 700, and the rest is reached by scrolling; content of
    // 500 stays 500.
    const int height = std::min(wanted, int(maxHeight()));
    // The height alone can match by chance before it was ever fixed, so the minimum is compared
    // too. onResize is reached on the first fit and on later changes of height.
    if (height == this->height() && minimumHeight() == height) return;
    setFixedHeight(height);
    if (onResize) onResize(size());
}

bool MenuPopoverView::handleKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up: moveHighlight(HighlightMove::up); return true;
        case Qt::Key_Down: moveHighlight(HighlightMove::down); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The keypad's Enter carries KeypadModifier, which is masked out; with Shift or
            // another modifier the key is left to the focused control.
            if (event->modifiers() & ~Qt::KeypadModifier) return false;
            activate(model_.state().highlighted);
            return true;
        case Qt::Key_Escape:
            if (services_.rows.dismiss) services_.rows.dismiss();
            return true;
        default: break;
    }
    // The rows' key equivalents (⌥⌘Z, ⌘,); a disabled row's does nothing.
    const bool command = event->modifiers() & Qt::ControlModifier;
    if (!command) return false;
    for (const auto& group : groups_) {
        for (const auto& item : group) {
            if (!item.shortcut) continue;
            const auto* character = std::get_if<korvix_app::catalog::MenuKeyEquivalent::Character>(&item.shortcut->key);
            if (!character) continue;
            const bool option = event->modifiers() & Qt::AltModifier;
            // Qt's key codes for Latin letters are the code points of the capitals: z becomes Z,
            // 0x5A, which is Qt::Key_Z. A comma has no capital and stays 0x2C, Qt::Key_Comma.
            const int key = QChar(character->value).toUpper().unicode();
            // Option has to match both ways, so ⌘Z does not run a row that wants ⌥⌘Z.
            if (event->key() == key && option == item.shortcut->option) {
                // The loops must end after this call: activate() refreshes, which replaces groups_
                // and with it item.
                activate(item.id);
                return true;
            }
        }
    }
    return false;
}

void MenuPopoverView::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) QWidget::keyPressEvent(event);
}

// Sees events for the whole application, so it first narrows them to key presses on the panel or a
// widget inside it. Five keys go to handleKey() ahead of the focused control; a letter, or Return
// with Shift, is passed on. The rows' key equivalents reach keyPressEvent() when the focused
// control leaves them unused.
bool MenuPopoverView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return QWidget::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == this || isAncestorOf(widget)) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape: return handleKey(key);
            default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MenuPopoverView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isWindow()) return;
    if (isActiveWindow()) {
        // Losing the key state counts only after the panel had it, so an activation change while
        // it is still opening does not close it.
        wasKey_ = true;
    } else if (wasKey_) {
        // Some platforms activate every window they show, an overlay that takes
        // no keys too; the key state comes straight back from it.
        const QWidget* now = QApplication::activeWindow();
        if (now && now != this && (now->windowFlags() & Qt::WindowDoesNotAcceptFocus)) return;
        wasKey_ = false;
        if (onResignedKey) onResignedKey();
    }
}

void MenuPopoverView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (onHidden) onHidden();
}

// The viewport and the content do not fill their own backgrounds, so this fill is what shows
// behind the parts.
void MenuPopoverView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas().resolve(Appearance::current()));
}

}  // namespace korvix_ui::panel
