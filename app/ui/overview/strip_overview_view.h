#pragma once
// Everything the strip overview panel shows, from its model: the current
// workspace's name with all nine workspace keys (when the display reports
// workspaces), the search field, and below them either the map of the strip
// or, while the query holds something to search for, the ranked results
// ("No results" when none match). A dimmed backdrop covers the display.
// Opening reveals the content (it fades in and the map grows from 92 %),
// closing hides it again; the highlight moves between tiles with a fade. With
// reduced motion every change shows at once.
//
// Header, field and map read left to right in every language; the field and
// the results follow the application's language.

#include <QWidget>

#include "app/core/overview/overview_model.h"
#include "app/core/signals/signal.h"
#include "app/ui/motion/tween.h"

class QGraphicsOpacityEffect;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace korvix_ui::workspaces {
class WorkspaceIndicator;
}

namespace korvix_ui::overview {

class OverviewMapView;
class OverviewResultsView;
class OverviewSearchField;

class StripOverviewView final : public QWidget {
    Q_OBJECT
public:
    explicit StripOverviewView(korvix_app::overview::OverviewModel& model, QWidget* parent = nullptr);
    ~StripOverviewView() override;

    OverviewSearchField* searchField() const { return field_; }
    OverviewMapView* mapView() const { return map_; }
    OverviewResultsView* resultsView() const { return results_; }
    QLabel* noResults() const { return noResults_; }
    QWidget* header() const { return header_; }
    workspaces::WorkspaceIndicator* workspaceKeys() const { return keys_; }
    // How far the map is revealed, 0...1 (it fades in and grows with the settle spring).
    double reveal() const { return reveal_; }
    // How far the header, the field and the backdrop have faded in, 0...1.
    double faded() const { return fade_; }
    // Whether the results (or "No results") show rather than the map.
    bool showsResults() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void modelChanged(korvix_app::overview::OverviewModel::Field field);
    void syncHeader();
    void syncMode(bool animate);
    void syncLanguage();
    // Colours that follow the system's look.
    void restyle();
    // Towards shown (1) or hidden (0): the map with the settle spring, the
    // rest with the fade; with reduced motion everything shows at once.
    void revealTo(double target);
    void setReveal(double reveal);
    void setFade(double fade);
    bool reduced() const;

    korvix_app::overview::OverviewModel& model_;
    korvix_app::signals::Connection connection_;
    QVBoxLayout* column_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* workspaceName_ = nullptr;
    workspaces::WorkspaceIndicator* keys_ = nullptr;
    QWidget* fieldRow_ = nullptr;
    OverviewSearchField* field_ = nullptr;
    QStackedWidget* content_ = nullptr;
    OverviewMapView* map_ = nullptr;
    QWidget* resultsPage_ = nullptr;
    OverviewResultsView* results_ = nullptr;
    QLabel* noResults_ = nullptr;
    QGraphicsOpacityEffect* headerFade_ = nullptr;
    QGraphicsOpacityEffect* fieldFade_ = nullptr;
    QGraphicsOpacityEffect* contentFade_ = nullptr;
    motion::Tween revealTween_;
    motion::Tween fadeTween_;
    motion::Tween modeTween_;
    double reveal_ = 0;
    double fade_ = 0;
    bool showingResults_ = false;
};

}  // namespace korvix_ui::overview
