/*
 * Walks the widgets visible under a root and words a line for each control drawn narrower than its
 * content. controlsCutShort filters the widgets, and cutShort picks the test by class: some
 * controls compare the title they draw with the full one, others compare widths. All of it reads
 * the geometry of the moment, so layouts must have settled before the call.
 */
#include "app/ui/tests/cut_short.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QRadioButton>
#include <QTextDocument>
#include <algorithm>
#include <optional>
#include <sstream>

#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/theme/keycap.h"

namespace korvix_ui::testing {

namespace {

// Text that runs past its room by less than this is the rounding of metrics.
constexpr double roundingSlack = 1;

std::string named(const char* kind, const QWidget& widget) {
    std::string name = widget.objectName().toStdString();
    if (name.empty()) name = widget.accessibleName().toStdString();
    return std::string(kind) + (name.empty() ? "" : " \"" + name + "\"");
}

std::string showsPartOf(const char* kind, const QWidget& widget, const QString& shown, const QString& whole) {
    return named(kind, widget) + " shows \"" + shown.toStdString() + "\" of \"" + whole.toStdString() + "\" (" +
           std::to_string(widget.width()) + " wide)";
}

std::string narrower(const char* kind, const QWidget& widget, double needs) {
    std::ostringstream line;
    line << named(kind, widget) << " is " << widget.width() << " wide, its content needs " << needs;
    return line.str();
}

// Preferred and Maximum carry this flag and accept less than the size hint; for Fixed and Minimum
// the hint is the least width.
bool shrinks(const QWidget& widget) { return widget.sizePolicy().horizontalPolicy() & QSizePolicy::ShrinkFlag; }

// A label that does not wrap clips what runs past its contents.
std::optional<std::string> clipped(const QLabel& label) {
    if (label.wordWrap() || label.text().isEmpty() || !label.pixmap().isNull()) return std::nullopt;
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    // Measuring rich text as plain would count its tags as drawn characters.
    if (rich) return std::nullopt;
    const QFontMetricsF metrics(label.font());
    double widest = 0;
    for (const QString& line : label.text().split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    // The margin is taken off both sides, the indent off one, and a negative indent, Qt's default,
    // counts as none. Contents 100 wide with margin 2 leave 96, so a line of 97 still passes and
    // one of 98 is reported.
    const double room = label.contentsRect().width() - 2 * label.margin() - std::max(0, label.indent());
    if (widest <= room + roundingSlack) return std::nullopt;
    return named("label", label) + " \"" + label.text().toStdString() + "\" needs " + std::to_string(int(widest)) +
           " and has " + std::to_string(int(room));
}

std::optional<std::string> cutShort(const QWidget& widget) {
    if (const auto* button = dynamic_cast<const controls::BorderedButton*>(&widget)) {
        if (button->shownTitle() != button->title()) return showsPartOf("button", widget, button->shownTitle(), button->title());
        // Returning here even when the titles match keeps this class away from the width tests
        // below.
        return std::nullopt;
    }
    if (const auto* segment = dynamic_cast<const controls::SegmentButton*>(&widget)) {
        if (segment->shownTitle() != segment->title())
            return showsPartOf("segment", widget, segment->shownTitle(), segment->title());
        return std::nullopt;
    }
    if (const auto* label = dynamic_cast<const QLabel*>(&widget)) return clipped(*label);
    if (dynamic_cast<const theme::Keycap*>(&widget) && widget.width() < widget.sizeHint().width())
        return narrower("keycap", widget, widget.sizeHint().width());
    // Other buttons hold their title whole at their ideal size; check boxes
    // and radio buttons clip theirs below it.
    if (const auto* button = dynamic_cast<const QAbstractButton*>(&widget)) {
        // With a hint of 80 and a width of 60, a Fixed button is reported and a Preferred one is
        // not, but a check box is reported under either policy.
        const bool clipsBelowIdeal = dynamic_cast<const QCheckBox*>(button) || dynamic_cast<const QRadioButton*>(button);
        if ((!shrinks(widget) || clipsBelowIdeal) && widget.width() < widget.sizeHint().width())
            return narrower("button", widget, widget.sizeHint().width());
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> controlsCutShort(const QWidget& root) {
    std::vector<std::string> found;
    // Qt counts a top-level widget as hidden until it is first shown, so an unshown root gives an
    // empty list, not a verdict on its controls.
    if (root.isHidden()) return found;
    if (auto line = cutShort(root)) found.push_back(*line);
    for (const QWidget* widget : root.findChildren<const QWidget*>()) {
        if (!widget->isVisibleTo(&root) || widget->isWindow()) continue;
        if (auto line = cutShort(*widget)) found.push_back(*line);
    }
    return found;
}

}  // namespace korvix_ui::testing
