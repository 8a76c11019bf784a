#pragma once
// A chord shown as keycaps: one small rounded key per label (⌃, ⌥, H), side
// by side and always left to right, read by assistive technologies as one
// element named by the spoken chord ("Control Option H").

#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace korvix_ui::theme {

class Keycap final : public QWidget {
public:
    explicit Keycap(QString label, QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
};

class KeycapRow final : public QWidget {
public:
    static constexpr int spacing = 3;

    explicit KeycapRow(std::vector<std::string> keycaps, QWidget* parent = nullptr);
    const std::vector<std::string>& keycaps() const { return keycaps_; }

private:
    std::vector<std::string> keycaps_;
};

}  // namespace korvix_ui::theme
