/*
 * Builds one row of the profile list: a layout tile, name and summary, optional chips, then a
 * badge or an Apply button, and an Edit button. The constructor derives a model from the profile
 * and the store's current configuration, and what the row displays comes from that model; no
 * method here recomputes it. Clicks lead out again in two ways: Apply goes back to the store with
 * the profile's id, while Edit calls the function given by the owner. chips() reads the chip texts
 * back from the finished widgets.
 */
#include "app/ui/profiles/profile_row.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/layout_picker/layout_glyph.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::profiles {

namespace {

namespace core = korvix_app;
using controls::localized;
using theme::Appearance;
using theme::Theme;

// The 36-point tile of the profile's layout.
class LayoutTile final : public QWidget {
public:
    LayoutTile(core::settings::LayoutMode mode, bool turned, bool inUse, QWidget* parent)
        : QWidget(parent), mode_(mode), turned_(turned), inUse_(inUse) {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = Appearance::current();
        // Half a point in from each side, so the 1-point outline of the 36-point tile runs from 0
        // to 36 without being cut.
        const QPainterPath shape = design::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
        painter.fillPath(shape, Theme::sunken().resolve(appearance));
        painter.strokePath(shape, QPen((inUse_ ? Theme::brand() : Theme::line()).resolve(appearance), 1));
        // Moves the origin to the middle of the tile before the turn, so the glyph, whose
        // rectangle is centred on 0, turns on the spot: 22 × 14 becomes 14 × 22. In the other
        // order the centre would land at (-18, 18), outside the tile.
        painter.translate(18, 18);
        if (turned_) painter.rotate(90);
        layout_picker::LayoutGlyph::paint(painter, mode_, QRectF(-11, -7, 22, 14),
                                          (inUse_ ? Theme::brand() : Theme::sage()).resolve(appearance));
    }

private:
    core::settings::LayoutMode mode_;
    bool turned_;
    bool inUse_;
};

// A capsule of a chip or badge.
class Capsule final : public QWidget {
public:
    Capsule(const theme::DynamicColor& fill, int height, QWidget* parent) : QWidget(parent), fill_(fill) {
        setFixedHeight(height);
        // Fixed both ways: the capsule takes the width its content asks for and is never stretched
        // by the row.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A radius of half the height makes the ends semicircles: 9 for a chip of 18, 11 for the
        // badge of 22.
        shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(shape, fill_.resolve(Appearance::current()));
    }

private:
    theme::DynamicColor fill_;
};

// Returns a capsule owned by `parent`. An empty `symbol` gives a chip of text alone, as the hot
// key uses. The object name is shared by all chips and is what chips() searches for, so change
// both together.
QWidget* chip(const std::string& symbol, const QString& text, double opacity, QWidget* parent) {
    auto* capsule = new Capsule(Theme::sunken(), 18, parent);
    capsule->setObjectName(QStringLiteral("profiles.chip"));
    capsule->setAccessibleName(text);
    auto* line = new QHBoxLayout(capsule);
    line->setContentsMargins(6, 0, 6, 0);
    line->setSpacing(3);
    if (!symbol.empty()) line->addWidget(new controls::SymbolView(symbol, Theme::inkBody(), 10, QSize(12, 12), capsule));
    auto* label = new controls::ThemedLabel(text, theme::Typeface::footnote(), Theme::inkBody(), capsule);
    // Keeps the label running left to right even when the interface runs right to left.
    label->setLayoutDirection(Qt::LeftToRight);
    line->addWidget(label);
    // Full-strength chips get no effect at all, which spares them the detour through an offscreen
    // image. The capsule takes ownership of the effect.
    if (opacity < 1) {
        auto* effect = new QGraphicsOpacityEffect(capsule);
        effect->setOpacity(opacity);
        capsule->setGraphicsEffect(effect);
    }
    return capsule;
}

}  // namespace

// `profile` is read only while the constructor runs, and what a click needs later is copied. The
// store is kept by address for Apply, so it must outlive the row.
ProfileRow::ProfileRow(core::store::AppStore& store, const core::settings::LayoutProfile& profile,
                       std::function<void()> edit, QWidget* parent)
    : QWidget(parent), model_(core::profiles::ProfileRowModel::of(profile, store.settings().configuration)) {
    setObjectName(QString::fromStdString("profiles.row." + profile.id.text()));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new LayoutTile(model_.mode, model_.turned, model_.inUse, this), 0, Qt::AlignVCenter);

    auto* texts = new QWidget(this);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    const QString name = QString::fromStdString(model_.name);
    column->addWidget(new controls::ThemedLabel(name, {theme::TextStyle::body, QFont::Medium}, Theme::ink(), texts));
    const QString summary = QString::fromStdString(model_.summary);
    column->addWidget(new controls::ThemedLabel(summary, theme::Typeface::callout(), Theme::inkMuted(), texts));
    // Without chips chipRow_ is never assigned here, and the column has no empty line with its
    // spacing; chips() takes a null chipRow_ as "no chips".
    if (model_.hasChips) {
        chipRow_ = new QWidget(texts);
        auto* chips = new QHBoxLayout(chipRow_);
        chips->setContentsMargins(0, 0, 0, 0);
        chips->setSpacing(6);
        if (model_.hotkey) {
            QString keys;
            // The caps are joined without a separator: "⌃", "⌥" and "1" become "⌃⌥1".
            for (const auto& cap : *model_.hotkey) keys += QString::fromStdString(cap);
            QWidget* hotkey = chip("", keys, 1, chipRow_);
            // Replaces the name chip() has just set, which would be the bare key symbols. The
            // label keeps them, so chips() still returns the keys.
            hotkey->setAccessibleName(localized("Profile hotkey"));
            chips->addWidget(hotkey);
        }
        // A Dock that is present but switched off keeps its chip at half strength; only a model
        // without a Dock has none. The desk chip follows the same rule.
        if (model_.dock)
            chips->addWidget(chip("dock.rectangle", QString::fromStdString(*model_.dock), model_.dockOn ? 1 : 0.5, chipRow_));
        if (model_.desk) chips->addWidget(chip("rectangle.3.group", localized("Desk"), model_.deskOn ? 1 : 0.5, chipRow_));
        // Takes up the spare width, so the chips stay together at the leading edge.
        chips->addStretch(1);
        column->addWidget(chipRow_);
    }
    line->addWidget(texts, 1, Qt::AlignVCenter);
    line->addSpacing(8);

    // A row gets either the badge or the Apply button, so this constructor sets just one of inUse_
    // and apply_.
    if (model_.inUse) {
        auto* badge = new Capsule(Theme::jadeSoft(), 22, this);
        badge->setObjectName(QStringLiteral("profiles.in-use"));
        badge->setAccessibleName(localized("In use"));
        auto* mark = new QHBoxLayout(badge);
        mark->setContentsMargins(8, 0, 8, 0);
        mark->setSpacing(4);
        mark->addWidget(new controls::SymbolView("checkmark", Theme::brand(), 11, QSize(12, 12), badge));
        mark->addWidget(new controls::ThemedLabel(localized("In use"), {theme::TextStyle::callout, QFont::Medium},
                                                  Theme::brand(), badge));
        inUse_ = badge;
        line->addWidget(badge, 0, Qt::AlignVCenter);
    } else {
        auto* apply = new controls::BorderedButton(localized("Apply"), this, controls::BorderedButton::Size::small);
        apply->setObjectName(QString::fromStdString("profiles.apply." + profile.id.text()));
        // The click comes long after the constructor, when the `profile` reference may be dead;
        // the lambda therefore holds its own copy of the id.
        const core::ids::Uuid id = profile.id;
        core::store::AppStore* s = &store;
        // Looks the profile up at the moment of the click, so edits made since the row was built
        // are applied and a deleted profile does nothing. The copy passed on stays whole even if
        // applying rewrites the settings that `stored` points into. With `this` as context, the
        // connection ends with the row.
        connect(apply, &QPushButton::clicked, this, [s, id] {
            if (const auto* stored = core::profiles::findProfile(s->settings().profiles, id))
                s->applyProfile(core::settings::LayoutProfile(*stored), true);
        });
        apply_ = apply;
        line->addWidget(apply, 0, Qt::AlignVCenter);
    }
    edit_ = new controls::SymbolButton("slider.horizontal.3", Theme::inkMuted(), 14, QSize(22, 22),
                                       localized("Edit\u2026"), this);
    edit_->setObjectName(QString::fromStdString("profiles.edit." + profile.id.text()));
    edit_->setToolTip(localized("Edit\u2026"));
    // Called without a check, so `edit` must not be empty.
    connect(edit_, &QAbstractButton::clicked, this, [edit = std::move(edit)] { edit(); });
    line->addWidget(edit_, 0, Qt::AlignVCenter);
    // Joins both texts so that the row can be read out as one phrase.
    setAccessibleName(name + QStringLiteral(", ") + summary);
}

// Returns the texts in the order the chips were created: hot key, Dock, desk, with absent ones
// left out. Each chip holds one label, so the first one found is its text; a chip without a label
// would give an empty string and keep its place in the list.
QStringList ProfileRow::chips() const {
    QStringList texts;
    if (!chipRow_) return texts;
    for (auto* c : chipRow_->findChildren<QWidget*>(QStringLiteral("profiles.chip"))) {
        const auto labels = c->findChildren<controls::ThemedLabel*>();
        texts << (labels.isEmpty() ? QString() : labels.front()->text());
    }
    return texts;
}

}  // namespace korvix_ui::profiles
