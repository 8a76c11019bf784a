/*
 * Marks widgets as named anchors and paints a highlight behind those whose id the nearest root
 * holds. The state lives in dynamic properties: the anchor carries its id and a pointer to its
 * AnchorHighlight, the root carries the highlighted id. setHighlightedSetting stores that id and
 * has the anchors below look it up again through follow; between such calls the highlight keeps up
 * by filtering its anchor's events.
 */
#include "app/ui/controls/setting_anchor.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariant>

#include "app/ui/theme/theme.h"

namespace korvix_ui::controls {

namespace {

constexpr const char* anchorProperty = "korvix.settingAnchor";
constexpr const char* highlightedProperty = "korvix.highlightedSetting";
constexpr const char* highlightName = "korvix.anchorHighlight";
constexpr int reach = 8;
constexpr double radius = 8;

// Painted behind its anchor, in the anchor's parent, following it around.
class AnchorHighlight final : public QWidget {
public:
    // Created without a parent: follow moves it into the anchor's parent, now if there is one, or
    // when a ParentChange event reports it.
    AnchorHighlight(QWidget* anchor, std::string id) : anchor_(anchor), id_(std::move(id)) {
        setObjectName(QString::fromLatin1(highlightName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        anchor->installEventFilter(this);
        follow();
    }

    bool highlighted() const {
        if (!anchor_) return false;
        const auto highlighted = highlightedSetting(anchor_);
        return highlighted && *highlighted == id_;
    }

    void follow() {
        if (!anchor_) return;
        QWidget* parent = anchor_->parentWidget();
        // Reparenting hides a widget, so this has to come before setVisible below. Stacking under
        // the anchor also requires both to have the same parent.
        if (parent != parentWidget()) setParent(parent);
        if (!parent) return;
        // An anchor at x 20 and 300 wide gets a highlight at x 12 and 316 wide.
        setGeometry(anchor_->geometry().adjusted(-reach, 0, reach, 0));
        stackUnder(anchor_);
        // Visibility is asked relative to the parent, so a highlight is ready in a pane that is
        // not on screen yet.
        setVisible(highlighted() && anchor_->isVisibleTo(parent));
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the anchor is watched, so moving or showing the highlight from follow does not
        // trigger follow again.
        if (watched == anchor_) {
            switch (event->type()) {
                case QEvent::ParentChange:
                case QEvent::Move:
                case QEvent::Resize:
                case QEvent::Show:
                case QEvent::Hide:
                    follow();
                    break;
                default:
                    break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = theme::Theme::brand().resolve(theme::Appearance::current());
        fill.setAlphaF(0.14f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(shape, fill);
    }

private:
    // Becomes null when the anchor is destroyed, which the highlight can outlive until its
    // deferred deletion runs; hence the null checks above.
    QPointer<QWidget> anchor_;
    std::string id_;
};

AnchorHighlight* highlightOf(const QWidget* anchor) {
    const QVariant held = anchor->property("korvix.anchorHighlightObject");
    return dynamic_cast<AnchorHighlight*>(held.value<QObject*>());
}

}  // namespace

// Replaces the widget's object name with the id. Each call adds another highlight while the
// property keeps only the latest, so call it once per widget.
QWidget* settingAnchor(QWidget* content, const std::string& id) {
    content->setObjectName(QString::fromStdString(id));
    content->setProperty(anchorProperty, QString::fromStdString(id));
    auto* highlight = new AnchorHighlight(content, id);
    // The highlight goes with its anchor.
    QObject::connect(content, &QObject::destroyed, highlight, [highlight] { highlight->deleteLater(); });
    content->setProperty("korvix.anchorHighlightObject", QVariant::fromValue<QObject*>(highlight));
    return content;
}

void setHighlightedSetting(QWidget* root, const std::optional<std::string>& id) {
    // No setting is stored as a valid but empty value. An inner root set to none therefore still
    // ends the search in highlightedSetting, where an unset property would let an outer root's
    // setting through.
    const QVariant value = id ? QVariant(QString::fromStdString(*id)) : QVariant(QString());
    root->setProperty(highlightedProperty, value);
    // Every anchor at or below the root follows, whichever root is nearest to it.
    for (QWidget* anchor : root->findChildren<QWidget*>()) {
        if (!anchor->property(anchorProperty).isValid()) continue;
        if (AnchorHighlight* highlight = highlightOf(anchor)) highlight->follow();
    }
}

std::optional<std::string> highlightedSetting(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(highlightedProperty);
        if (!value.isValid()) continue;
        const QString id = value.toString();
        if (id.isEmpty()) return std::nullopt;
        return id.toStdString();
    }
    return std::nullopt;
}

QWidget* findAnchor(const QWidget* root, std::string_view id) {
    const QString name = QString::fromUtf8(id.data(), qsizetype(id.size()));
    // Other widgets may bear the same object name, so the anchor property has to match too.
    for (QWidget* w : root->findChildren<QWidget*>(name))
        if (w->property(anchorProperty).toString() == name) return w;
    return nullptr;
}

// Needs both the current lookup and the visibility last set by follow. That visibility is relative
// to the parent, so the answer can be true while the window itself is hidden.
bool anchorHighlighted(const QWidget* anchor) {
    const AnchorHighlight* highlight = highlightOf(anchor);
    return highlight && highlight->highlighted() && highlight->isVisibleTo(highlight->parentWidget());
}

}  // namespace korvix_ui::controls
