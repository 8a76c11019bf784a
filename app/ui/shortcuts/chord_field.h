#pragma once
// The one control that shows and re-records a shortcut. At rest it shows the
// chord as key caps (or the empty title) in a borderless button whose outline
// appears while hovered; clicked, it asks its host to record (`onStart`).
// While the host says it records, it shows "Press a shortcut… Esc cancels"
// and catches the next key press, reporting every outcome to the host, which
// decides what the chord means and when recording ends; while it records it
// holds the keys (`SettingsServices::holdKeys`). With a clear action
// it offers a clear button on hover and the Delete key while recording.
//
//   ChordField::Config config;
//   config.chord = "ctrl+alt+h";
//   config.title = L("Focus Left");
//   config.isRecording = recording == target;
//   config.onStart = [this] { startRecording(target); };
//   config.onResult = [this](const ChordRecording& r) { handle(r); };
//   config.emptyTitle = L("Record");
//   auto* field = new ChordField(config, services);
//   field->setConfig(newConfig);  // the host's next state

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/catalog/chord_recorder.h"
#include "app/ui/panes/settings_services.h"

namespace korvix_ui::controls {
class SymbolButton;
class ThemedLabel;
}  // namespace korvix_ui::controls

namespace korvix_ui::shortcuts {

class ChordCapture;
class ChordButton;

class ChordField final : public QWidget {
public:
    struct Config {
        std::optional<std::string> chord;
        std::optional<std::string> title;  // localised; for the accessibility label
        bool isRecording = false;
        std::function<void()> onStart;
        std::function<void(const korvix_app::catalog::ChordRecording&)> onResult;
        std::function<void()> onClear;  // none: no clear button, no Delete gesture
        std::string emptyTitle;
    };

    // Takes the alert sound and the hold on the keys from `services`.
    ChordField(Config config, const panes::SettingsServices& services, QWidget* parent = nullptr);
    void setConfig(Config config);
    const Config& config() const { return config_; }

    ChordButton* recordButton() const { return button_; }
    controls::SymbolButton* clearButton() const { return clear_; }
    // Present only while recording.
    ChordCapture* capture() const { return capture_; }
    bool hovering() const { return hovering_; }
    // The outline's opacity now: none unless hovered.
    double outlineOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    void placeCapture();

    Config config_;
    std::function<void()> beep_;
    std::function<std::shared_ptr<void>()> holdKeys_;
    std::shared_ptr<void> keysHeld_;  // while recording
    bool hovering_ = false;
    QWidget* idle_ = nullptr;
    ChordButton* button_ = nullptr;
    controls::SymbolButton* clear_ = nullptr;
    QWidget* recordingPage_ = nullptr;
    controls::ThemedLabel* prompt_ = nullptr;
    ChordCapture* capture_ = nullptr;
};

// The field's record button: key caps or the empty title.
class ChordButton final : public QAbstractButton {
public:
    explicit ChordButton(QWidget* parent);
    // Shows the chord's key caps when it parses, else the empty title.
    void present(const std::optional<std::string>& chord, const std::optional<std::string>& title,
              const std::string& emptyTitle);
    // The accessibility value: the spoken key caps, or the empty title.
    const QString& accessibleValue() const { return value_; }
    bool showsKeycaps() const { return keycaps_ != nullptr; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {}
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    struct Shown {
        std::optional<std::string> chord, title;
        std::string emptyTitle;
    };
    std::optional<Shown> shown_;
    QWidget* keycaps_ = nullptr;
    controls::ThemedLabel* empty_ = nullptr;
    QString value_;
};

}  // namespace korvix_ui::shortcuts
