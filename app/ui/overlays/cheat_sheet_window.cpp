/*
 * Shows the user's shortcut bindings as a sheet centred on the primary screen, built anew for each
 * showing. CheatSheetContent turns the bindings into titled columns, which show lays out as labels
 * in a grid at the width OverlayLayout gives. The next toggle, the close button and the timer all
 * end in hide, which gives the widget up. A toggle decides by window_ alone, and the callback
 * stored at the latest toggle is the one told of changes.
 */
#include "app/ui/overlays/cheat_sheet_window.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/core/overlays/cheat_sheet_content.h"
#include "app/core/overlays/overlay_layout.h"

namespace korvix_ui::overlays {

namespace {

namespace core = korvix_app;

// Plain text is set outright because a label left to detect its format could take a title or key
// cap with markup-like characters for rich text.
QLabel* cheatSheetLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The separator goes in only once there is text, so the caps "Ctrl" and "K" give "Ctrl K" and an
// empty list gives an empty string.
std::string joinedKeycaps(const std::vector<std::string>& keycaps) {
    std::string text;
    for (const std::string& cap : keycaps) text += (text.empty() ? "" : " ") + cap;
    return text;
}

}  // namespace

CheatSheetWindow::CheatSheetWindow() {
    autoHide_.setSingleShot(true);
    autoHide_.setInterval(autoHideMilliseconds);
    QObject::connect(&autoHide_, &QTimer::timeout, [this] { hide(); });
}

CheatSheetWindow::~CheatSheetWindow() = default;

void CheatSheetWindow::toggle(const std::vector<core::settings::ShortcutBinding>& bindings, bool,
                              const core::engine_link::EngineState*, std::function<void()> onVisibilityChange) {
    // Stored before the choice below, so the hide or show made by this toggle already reports to
    // the new callback.
    onVisibilityChange_ = std::move(onVisibilityChange);
    if (window_ && window_->isVisible()) {
        hide();
        return;
    }
    show(bindings);
}

void CheatSheetWindow::show(const std::vector<core::settings::ShortcutBinding>& bindings) {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen nothing is built, no callback runs and the timer is not started.
    if (screen == nullptr) return;
    const QRect visible = screen->availableGeometry();
    const double width = core::overlays::OverlayLayout::cheatSheetWidth(visible.width());

    window_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                     Qt::WindowDoesNotAcceptFocus);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setAccessibleName(QString::fromStdString(core::localization::L("Shortcut cheat sheet")));
    window_->setObjectName("overlay.cheatsheet");
    auto* content = new QVBoxLayout(window_.get());
    content->setContentsMargins(24, 24, 24, 24);
    content->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->addWidget(cheatSheetLabel(core::localization::L("Shortcut cheat sheet"), window_.get()));
    header->addStretch();
    auto* close = new QPushButton(QStringLiteral("\u2715"), window_.get());
    close->setAccessibleName(QString::fromStdString(core::localization::L("Close")));
    close->setFocusPolicy(Qt::NoFocus);
    QObject::connect(close, &QPushButton::clicked, [this] { hide(); });
    header->addWidget(close);
    content->addLayout(header);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(24);
    const int perRow = core::overlays::CheatSheetContent::columnsPerRow(width);
    const auto columns = core::overlays::CheatSheetContent::columns(bindings, core::localization::L);
    for (std::size_t index = 0; index < columns.size(); ++index) {
        auto* column = new QVBoxLayout;
        column->setSpacing(8);
        column->addWidget(cheatSheetLabel(columns[index].title, window_.get()));
        for (const auto& row : columns[index].rows) {
            column->addWidget(cheatSheetLabel(row.title, window_.get()));
            column->addWidget(cheatSheetLabel(joinedKeycaps(row.keycaps), window_.get()));
        }
        // Takes up the spare height, so a short group keeps its rows at the top beside a taller
        // one.
        column->addStretch();
        // Groups fill the grid row by row: with four to a row, index 5 lands in row 1, column 1.
        grid->addLayout(column, int(index) / perRow, int(index) % perRow);
    }
    for (int c = 0; c < perRow; ++c) grid->setColumnStretch(c, 1);
    content->addLayout(grid);

    window_->setFixedWidth(int(width));
    window_->adjustSize();
    // The width was fixed before adjustSize, so only the height is still open here. It is asked to
    // stay 80 points under the available height (820 of 900), and the floor of 1 keeps that limit
    // positive on a very low screen.
    const QSize size = window_->size().boundedTo(QSize(int(width), std::max(1, visible.height() - 80)));
    window_->resize(size);
    window_->move(visible.center() - QPoint(size.width() / 2, size.height() / 2));
    window_->show();
    if (onVisibilityChange_) onVisibilityChange_();
    autoHide_.start();
}

void CheatSheetWindow::hide() {
    // A sheet closed 3 seconds into its 12 would otherwise get a second hide, and a second
    // callback, 9 seconds later.
    autoHide_.stop();
    if (onVisibilityChange_) onVisibilityChange_();
    // Deleted later: the close button that asked may still be on the stack.
    if (window_) window_.release()->deleteLater();
}

}  // namespace korvix_ui::overlays
