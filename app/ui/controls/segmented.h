#pragma once
// A choice among a few fixed options, shown as one segment per option in list
// order, the chosen one raised. Titles are shown as given (callers pass
// localised texts). With `fill` the control takes the width offered, else it
// keeps its natural width. It has no label of its own: its owner gives it an
// accessible name. Arrow keys move the choice while it has focus.
//
//   auto* kind = new Segmented<FeedbackKind>(
//       {{FeedbackKind::problem, tr("Problem")}, {FeedbackKind::idea, tr("Idea")}},
//       draft.kind, [this](FeedbackKind k) { draft.kind = k; }, false);
//   kind->setAccessibleName(L("Send Feedback"));
//   kind->setSelection(model.kind);  // when the model changes; never calls back

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace korvix_ui::controls {

class SegmentButton;

// The widget, over positions; `Segmented<Value>` adds the values.
class SegmentedBase : public QWidget {
public:
    SegmentedBase(const std::vector<QString>& titles, bool fill, QWidget* parent);

    // The segment shown as chosen; none when the selection matches no option.
    std::optional<std::size_t> selectedIndex() const { return selected_; }
    const std::vector<SegmentButton*>& segments() const { return segments_; }
    bool fills() const { return fill_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showIndex(std::optional<std::size_t> index);
    // The user chose the segment at `index`.
    virtual void chosen(std::size_t index) = 0;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void choose(std::size_t index);

    std::vector<SegmentButton*> segments_;
    std::optional<std::size_t> selected_;
    bool fill_ = false;
};

template <class Value>
class Segmented final : public SegmentedBase {
public:
    struct Option {
        Value value;
        QString title;
    };

    Segmented(std::vector<Option> options, Value selection, std::function<void(Value)> onSelect, bool fill,
              QWidget* parent = nullptr)
        : SegmentedBase(titlesOf(options), fill, parent), options_(std::move(options)), onSelect_(std::move(onSelect)) {
        setSelection(std::move(selection));
    }

    // The model's value; never calls back.
    void setSelection(Value selection) {
        selection_ = std::move(selection);
        std::optional<std::size_t> index;
        for (std::size_t i = 0; i < options_.size(); ++i)
            if (options_[i].value == selection_) {
                index = i;
                break;
            }
        showIndex(index);
    }
    const Value& selection() const { return selection_; }
    const std::vector<Option>& options() const { return options_; }

protected:
    void chosen(std::size_t index) override {
        setSelection(options_[index].value);
        if (onSelect_) onSelect_(options_[index].value);
    }

private:
    static std::vector<QString> titlesOf(const std::vector<Option>& options) {
        std::vector<QString> titles;
        for (const Option& option : options) titles.push_back(option.title);
        return titles;
    }

    std::vector<Option> options_;
    Value selection_;
    std::function<void(Value)> onSelect_;
};

// One segment: a button that reads as a radio button to assistive technologies.
class SegmentButton final : public QAbstractButton {
public:
    SegmentButton(const QString& title, QWidget* parent);
    // Kept apart from the button's text, where '&' would mark a mnemonic.
    const QString& title() const { return title_; }
    // The title as drawn: cut with an ellipsis when the segment is narrower than it needs.
    QString shownTitle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The chosen segment's title is a little heavier.
    QFont titleFont() const;
    QRectF area() const;

    QString title_;
    bool hovering_ = false;
};

}  // namespace korvix_ui::controls
