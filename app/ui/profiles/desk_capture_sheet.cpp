/*
 * Builds the modal sheet that previews the windows of a capture request and passes the user's
 * answer to the store. The constructor lays out one strip per display, with one column widget per
 * captured column, and keeps only the request's id. Accepting, rejecting and closing all lead to
 * done(), which compares that id with the request the store holds and confirms or cancels it at
 * most once, before the dialog finishes. The check box is read at that moment, so its last state
 * is the one that counts.
 */
#include "app/ui/profiles/desk_capture_sheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/sheets/sheet_parts.h"
#include "app/ui/theme/action_text.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::profiles {

namespace {

namespace core = korvix_app;
using controls::localized;
using core::localization::L;
using theme::Theme;

// One column of the preview: its slots' icons, on the quaternary fill.
class PreviewColumn final : public QWidget {
public:
    PreviewColumn(const core::desks::DeskColumn& column, QWidget* parent) : QWidget(parent) {
        auto* stack = new QVBoxLayout(this);
        // With icons 28 high, three slots make a column of 3 × 28 + 2 × 4 + 2 × 8 = 108.
        stack->setContentsMargins(8, 8, 8, 8);
        stack->setSpacing(4);
        QStringList names;
        for (const auto& slot : column.slots) {
            auto* icon = new design::AppIconView(slot.bundleID, "macwindow", 28, this);
            stack->addWidget(icon, 0, Qt::AlignHCenter);
            names << QString::fromStdString(slot.appName);
        }
        // Joins the names in slot order, so slots for Mail and Notes read as "Mail, Notes"; two
        // slots of one app repeat its name.
        setAccessibleName(names.join(QStringLiteral(", ")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The fill is resolved at each paint and not stored, so a repaint follows the current
        // appearance.
        painter.fillPath(design::continuousRoundedRect(QRectF(rect()), 8),
                         Theme::quaternaryFill().resolve(theme::Appearance::current()));
    }
};

// A display's columns side by side, scrolling sideways without indicators.
QWidget* displayStrip(const core::desks::DeskDisplay& display, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("deskCapture.display"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Hiding the bars does not stop scrolling: a wheel or trackpad still moves the strip.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Fixed even under a right-to-left interface, so the columns are not mirrored.
    scroll->setLayoutDirection(Qt::LeftToRight);
    // Has no parent yet; setWidget() below hands it to the scroll area, which then owns it.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    for (const auto& column : display.columns) line->addWidget(new PreviewColumn(column, row), 0, Qt::AlignTop);
    line->addStretch(1);
    scroll->setWidget(row);
    // setWidget() turns this property on, so it has to be cleared after that call, not before.
    row->setAutoFillBackground(false);  // on the box, not on a ground of its own
    // The row keeps its own natural width and is not squeezed into the viewport; a row wider than
    // the sheet overflows and can be scrolled.
    scroll->setWidgetResizable(false);
    row->adjustSize();
    // The tallest column sets the height, so nothing is left to scroll vertically.
    scroll->setFixedHeight(row->sizeHint().height());
    return scroll;
}

}  // namespace

DeskCaptureSheet::DeskCaptureSheet(core::store::AppStore& store, const core::profiles::DeskCaptureRequest& request,
                                   QWidget* parent)
    : QDialog(parent), store_(store), requestID_(request.id) {
    setObjectName(QStringLiteral("profiles.deskCapture"));
    setWindowTitle(localized("Capture this desk?"));
    setAccessibleName(localized("Capture this desk?"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(sheets::sheetTitle(localized("Capture this desk?"), this));
    column->addWidget(sheets::sheetMessage(
        QString::fromStdString(core::localization::formatText(L("These windows and apps will be saved in \u201c%@\u201d."),
                                                              request.profileName)),
        this));
    auto* box = new sheets::RaisedBox(this, 12);
    for (const auto& display : request.desk.displays) box->column()->addWidget(displayStrip(display, box));
    column->addWidget(box);
    openApps_ = new QCheckBox(localized("Open these apps if they are not running"), this);
    openApps_->setObjectName(QStringLiteral("deskCapture.openApps"));
    openApps_->setChecked(true);
    column->addWidget(openApps_);
    column->addWidget(sheets::sheetNote(localized("Titles are saved only if you turn on Match by title."),
                                        "deskCapture.titles", this));
    // Otherwise replacing_ stays null, and so does what replacingNote() returns.
    if (request.replacing) {
        replacing_ = sheets::sheetNote(localized("This replaces the desk already saved in this profile."),
                                       "deskCapture.replacing", this);
        column->addWidget(replacing_);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new controls::BorderedButton(localized("Cancel"), this);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel_);
    auto* capture = new controls::BrandPrimaryButton(localized("Capture"), "deskCapture.capture", true, false,
                                                     [this] { accept(); }, this);
    capture->setText(theme::actionText(L("Capture")));
    capture_ = capture;
    buttons->addWidget(capture_);
    column->addLayout(buttons);
}

QList<QWidget*> DeskCaptureSheet::strips() const {
    // Searches by the object name displayStrip() sets, at any depth below the sheet; change the
    // two names together or the list comes back empty.
    return findChildren<QWidget*>(QStringLiteral("deskCapture.display"));
}

void DeskCaptureSheet::done(int result) {
    const bool first = !answered_;
    // Set before the store is called: if that call closes the sheet and enters done() again, the
    // inner call skips the answer and only finishes the dialog.
    answered_ = true;
    // The store hears the answer before the sheet closes: the window that shows
    // the sheet cancels a request still open when its sheet finishes.
    const auto& shown = store_.deskCapture();
    // Only the request this sheet shows is answered.
    if (first && shown && shown->id == requestID_) {
        // Every result but Accepted counts as a cancel. When the store holds no request, or one
        // with another id, neither call is made.
        if (result == QDialog::Accepted)
            store_.confirmDeskCapture(openApps_->isChecked());
        else
            store_.cancelDeskCapture();
    }
    QDialog::done(result);
}

}  // namespace korvix_ui::profiles
