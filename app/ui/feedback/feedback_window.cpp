/*
 * Wraps a FeedbackSheet in a top-level window and funnels the ways of closing into
 * QWidget::close(), so that closeEvent is the one place that reports it. The sheet's close
 * function and the keyboard shortcut both take that path.
 */
#include "app/ui/feedback/feedback_window.h"

#include <QCloseEvent>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/brand_tint.h"
#include "app/ui/feedback/feedback_sheet.h"
#include "app/ui/motion/motion.h"

namespace korvix_ui::feedback {

// With CustomizeWindowHint the window gets just the title bar and close button named here, without
// the default minimise and maximise buttons.
FeedbackWindow::FeedbackWindow(korvix_app::store::AppStore& store, std::function<void()> onClosed)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      onClosed_(std::move(onClosed)) {
    const QString title = QString::fromStdString(korvix_app::localization::L("Send Feedback"));
    setObjectName(QStringLiteral("feedback"));
    setWindowTitle(title);
    setAccessibleName(title);
    controls::tintWithBrand(this);
    auto* closeKey = new QShortcut(QKeySequence::Close, this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    // Motion inside is reduced when the application's setting or the system's says so.
    motion::setMotionRoot(this, store.settings().configuration.reducedMotion);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The sheet's callback holds a guarded pointer, so calling it after the window is gone does
    // nothing.
    QPointer<FeedbackWindow> self(this);
    sheet_ = new FeedbackSheet(store, [self] {
        if (self) self->close();
    }, this);
    column->addWidget(sheet_);
    // As big as the form asks, no bigger or smaller.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void FeedbackWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The hook is moved out before it runs: a second close finds it empty, and the function being
    // run no longer belongs to the window if it deletes it.
    if (auto hook = std::exchange(onClosed_, nullptr)) hook();
}

}  // namespace korvix_ui::feedback
