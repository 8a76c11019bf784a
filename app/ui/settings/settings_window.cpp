/*
 * Puts the settings shell in a top-level window, restores and saves the window's frame, and keeps
 * the title on the selected section. The constructor places the window before it marks it as
 * placed, and only then do moves and resizes write the frame. Closing saves the frame once more,
 * stops the title updates and posts a job that deletes the shell and runs the close hook.
 */
#include "app/ui/settings/settings_window.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QPointer>
#include <QVBoxLayout>

#include "app/core/coding/enum_words.h"
#include "app/core/defaults/user_defaults.h"
#include "app/core/localization/localizer.h"
#include "app/ui/controls/localized.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/brand_tint.h"

namespace korvix_ui::settings {

namespace {

namespace core = korvix_app;
using core::settings_index::SettingsSectionID;

}  // namespace

SettingsWindow::SettingsWindow(core::store::AppStore& store, SettingsServices services, PaneFactory panes,
                               SheetFactories sheets, WindowPlacement placement, core::defaults::UserDefaults* defaults)
    : QWidget(nullptr, Qt::Window), store_(store), placement_(std::move(placement)), defaults_(defaults) {
    setObjectName(QStringLiteral("settings"));
    // Closing this window, even as the last one open, does not make Qt quit the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    controls::tintWithBrand(this);
    // The standard close key (Command-W) closes it, as any document window.
    auto* closeKey = new QShortcut(QKeySequence::Close, this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    setLocale(controls::applicationLocale());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    shell_ = new SettingsShell(store, std::move(services), std::move(panes), std::move(sheets), this);
    column->addWidget(shell_);
    setMinimumSize(minimumContentSize);

    // Where the user left it, else centred.
    std::optional<core::geometry::Rect> saved;
    if (defaults_)
        if (auto text = defaults_->string(frameKey())) saved = WindowPlacement::parseFrame(*text);
    QRect frame;
    // A saved frame is used only if it parsed and the placement can convert it to desktop
    // coordinates. A size below the minimum grows in that direction only: 700 x 600 becomes 760 x
    // 600.
    if (saved && placement_.toDesktop) {
        frame = placement_.toDesktop(*saved);
        frame.setSize(frame.size().expandedTo(minimumContentSize));
    } else {
        frame = placement_.centred(contentSize);
    }
    setGeometry(frame);
    // Set after setGeometry, so the placing itself is not saved as if the user had moved the
    // window.
    placed_ = true;

    titleWatch_ = store_.changed.connect([this](core::store::StoreField field) {
        if (field == core::store::StoreField::selectedSection || field == core::store::StoreField::everything)
            followSection();
    });
    // The connection reports later changes only, so the first title is set by hand.
    followSection();
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::followSection() {
    const auto section = store_.selectedSection();
    const QString title = QString::fromStdString(
        core::localization::L(core::coding::EnumWords<SettingsSectionID>::words[std::size_t(section)]));
    setWindowTitle(title);
    setAccessibleName(title);
}

void SettingsWindow::rememberFrame() {
    if (!placed_ || !defaults_ || !placement_.toAppKit || !isVisible()) return;
    defaults_->setString(frameKey(), WindowPlacement::frameText(placement_.toAppKit(geometry())));
}

void SettingsWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    rememberFrame();
}

void SettingsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rememberFrame();
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    // Must come before the window hides, since rememberFrame skips a window that is not visible.
    rememberFrame();
    QWidget::closeEvent(event);
    // The title no longer follows the section.
    titleWatch_.disconnect();
    // Emptying onClose means a second close event finds no hook to run.
    auto hook = std::exchange(onClose, nullptr);
    // The window may be destroyed before the posted job runs. The guarded pointer then reads null
    // and the shell step is skipped, while the hook, held by value, still runs.
    QPointer<SettingsWindow> self(this);
    // After the window has finished closing: its content goes, then the hook runs.
    store_.environment().executor->post([self, hook] {
        if (self && self->shell_) {
            self->shell_->hide();
            delete self->shell_;
            self->shell_ = nullptr;
        }
        if (hook) hook();
    });
}

}  // namespace korvix_ui::settings
