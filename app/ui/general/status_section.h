#pragma once
// The General pane's first section: whether window management is on, in two
// lines, with the on/off switch ("general.switch"); or, while nothing runs
// and the Accessibility permission is missing or stale, the blocked state: the
// same two lines with the button that gets the permission ("Grant Access", or
// the store's repair action), a progress mark while an engine operation runs,
// and under it "Waiting for permission…" while the store waits to start by
// itself, beside the link that resets the permission.

#include <QWidget>

namespace korvix_app::store {
class AppStore;
}

class QAbstractButton;

namespace korvix_ui::controls {
class BrandPrimaryButton;
class FormSection;
class ThemedLabel;
class Toggle;
}  // namespace korvix_ui::controls

namespace korvix_ui::general {

// The title over the detail, read as one element.
class StatusLabel final : public QWidget {
public:
    explicit StatusLabel(QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& detail);
    controls::ThemedLabel* title() const { return title_; }
    controls::ThemedLabel* detail() const { return detail_; }

private:
    controls::ThemedLabel* title_ = nullptr;
    controls::ThemedLabel* detail_ = nullptr;
};

class StatusSection final : public QWidget {
public:
    explicit StatusSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();

    bool blocked() const;
    controls::Toggle* toggle() const { return toggle_; }
    StatusLabel* label() const;
    controls::BrandPrimaryButton* blockedButton() const { return action_; }
    QWidget* busyMark() const { return busy_; }
    QWidget* waiting() const { return waiting_; }
    QAbstractButton* resetLink() const { return reset_; }

private:
    korvix_app::store::AppStore& store_;
    controls::FormSection* section_ = nullptr;
    QWidget* switchRow_ = nullptr;
    StatusLabel* switchLabel_ = nullptr;
    controls::Toggle* toggle_ = nullptr;
    QWidget* blockedRow_ = nullptr;
    StatusLabel* blockedLabel_ = nullptr;
    QWidget* busy_ = nullptr;
    controls::BrandPrimaryButton* action_ = nullptr;
    QWidget* helpRow_ = nullptr;
    QWidget* waiting_ = nullptr;
    QAbstractButton* reset_ = nullptr;
};

}  // namespace korvix_ui::general
