#pragma once
// The General pane's last section: the "Advanced" disclosure, closed when
// the pane is made. Open, it holds two settings (restoring the windows after
// a restart, the minimap), the system's health (permission, engine, managed
// windows, displays, macOS, rival tools), "Check This Mac", the recovery
// buttons, the original Dock, the engine log and the diagnostics, with a
// footer that says what a diagnostics export holds.

#include <QWidget>

namespace korvix_app::store {
class AppStore;
}

class QAbstractButton;

namespace korvix_ui::controls {
class DisclosureButton;
class FormSection;
class PopUpButton;
class SettingToggle;
class ThemedLabel;
}  // namespace korvix_ui::controls

namespace korvix_ui::general {

// A health row's value: its symbol and text in one colour.
class HealthValue final : public QWidget {
public:
    explicit HealthValue(QWidget* parent = nullptr);
    void set(const QString& text, const std::string& symbol, bool caution);
    QString text() const;
    const std::string& symbol() const { return symbol_; }
    bool caution() const { return caution_; }

private:
    QWidget* icon_ = nullptr;
    controls::ThemedLabel* label_ = nullptr;
    std::string symbol_;
    bool caution_ = false;
};

class AdvancedSection final : public QWidget {
public:
    explicit AdvancedSection(korvix_app::store::AppStore& store, QWidget* parent = nullptr);
    void refresh();

    bool isOpen() const;
    // Opens or closes the disclosure, as its control does.
    void setOpen(bool open);
    controls::DisclosureButton* disclosure() const { return disclosure_; }
    controls::FormSection* body() const { return body_; }
    // The rows shown inside the disclosure, in order.
    std::vector<QWidget*> shownRows() const;
    controls::SettingToggle* restoreLastDesk() const { return restoreLastDesk_; }
    controls::PopUpButton* minimap() const { return minimap_; }
    HealthValue* accessibility() const { return accessibility_; }
    HealthValue* engine() const { return engine_; }
    controls::ThemedLabel* windows() const { return windows_; }
    controls::ThemedLabel* displays() const { return displays_; }
    controls::ThemedLabel* macOS() const { return macOS_; }
    QWidget* conflictsRow() const { return conflictsRow_; }
    controls::ThemedLabel* conflicts() const { return conflicts_; }
    controls::ThemedLabel* checkLabel() const { return checkLabel_; }
    QAbstractButton* checkMac() const { return checkMac_; }
    QAbstractButton* pauseAndRestore() const { return pause_; }
    QAbstractButton* restartEngine() const { return restart_; }
    QAbstractButton* revealLog() const { return revealLog_; }
    QAbstractButton* copyDiagnostics() const { return copy_; }
    QAbstractButton* exportDiagnostics() const { return export_; }
    QWidget* footer() const;

private:
    korvix_app::store::AppStore& store_;
    controls::DisclosureButton* disclosure_ = nullptr;
    controls::FormSection* body_ = nullptr;
    controls::ThemedLabel* footer_ = nullptr;
    controls::SettingToggle* restoreLastDesk_ = nullptr;
    controls::PopUpButton* minimap_ = nullptr;
    HealthValue* accessibility_ = nullptr;
    HealthValue* engine_ = nullptr;
    controls::ThemedLabel* windows_ = nullptr;
    controls::ThemedLabel* displays_ = nullptr;
    controls::ThemedLabel* macOS_ = nullptr;
    QWidget* conflictsRow_ = nullptr;
    controls::ThemedLabel* conflicts_ = nullptr;
    controls::ThemedLabel* checkLabel_ = nullptr;
    QAbstractButton* checkMac_ = nullptr;
    QAbstractButton* pause_ = nullptr;
    QAbstractButton* restart_ = nullptr;
    QAbstractButton* revealLog_ = nullptr;
    QAbstractButton* copy_ = nullptr;
    QAbstractButton* export_ = nullptr;
};

}  // namespace korvix_ui::general
