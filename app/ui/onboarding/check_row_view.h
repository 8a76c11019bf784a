#pragma once
// One numbered step of the accessibility page: a check mark once done, a
// spinner while it waits, else its number (in the brand colour while it is
// the step to take), beside its title. Read as one element whose value says
// "Done" or "Waiting for access…".

#include <QWidget>

#include "app/core/onboarding/onboarding_pages.h"

namespace korvix_ui::controls {
class ProgressSpinner;
class ThemedLabel;
}  // namespace korvix_ui::controls

namespace korvix_ui::onboarding {

class CheckRowView final : public QWidget {
public:
    explicit CheckRowView(const korvix_app::onboarding::CheckRow& row, QWidget* parent = nullptr);

    void setRow(const korvix_app::onboarding::CheckRow& row);
    const korvix_app::onboarding::CheckRow& row() const { return row_; }
    controls::ThemedLabel* title() const { return title_; }
    QWidget* spinner() const;
    QWidget* mark() const;

private:
    class Mark;
    korvix_app::onboarding::CheckRow row_;
    Mark* mark_ = nullptr;
    controls::ProgressSpinner* spinner_ = nullptr;
    controls::ThemedLabel* title_ = nullptr;
};

}  // namespace korvix_ui::onboarding
