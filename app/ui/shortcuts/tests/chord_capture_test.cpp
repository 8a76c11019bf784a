/*
 * Drives a ChordCapture with made-up key and focus events and checks what it reports, then checks
 * on its own the conversion of a Qt key event to a Mac key code and flags. The fixture shows the
 * widget in a window beside a line edit and writes recordings and deletes into one list, so a test
 * compares the outcomes and their order at once. make() creates the widget and has to run before a
 * press is sent to it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/ui/shortcuts/chord_capture.h"
#include "app/ui/shortcuts/mac_key_press.h"
#include "app/ui/shortcuts/tests/key_flags.h"

namespace korvix_ui::shortcuts {
namespace {

using korvix_app::catalog::ChordRecording;

// Flattens the variant so that whole lists can be compared; what is neither a chord nor invalid
// reads as a cancel.
std::string describe(const ChordRecording& r) {
    if (auto* c = std::get_if<ChordRecording::Chord>(&r.value)) return c->serialized;
    if (auto* i = std::get_if<ChordRecording::Invalid>(&r.value))
        return i->issue == ChordRecording::Issue::needsModifier ? "needs-modifier" : "unsupported";
    return "cancel";
}

struct Capture : ::testing::Test {
    QWidget window;
    QLineEdit* other = new QLineEdit(&window);
    std::vector<std::string> outcomes;
    int deletes = 0;
    int beeps = 0;
    ChordCapture* capture = nullptr;

    // Without the delete action the capture gets an empty std::function, and a bare Delete is then
    // refused like a letter key. With it, the action writes to the same list as the recordings, so
    // its place before a cancel shows.
    void make(bool withDelete) {
        capture = new ChordCapture([this](const ChordRecording& r) { outcomes.push_back(describe(r)); },
                                   withDelete ? std::function<void()>([this] {
                                       ++deletes;
                                       outcomes.push_back("delete");
                                   })
                                              : std::function<void()>(),
                                   [this] { ++beeps; }, &window);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(other);
        column->addWidget(capture);
        window.show();
        // A widget has the keyboard focus only in the active window, so this comes before a test
        // looks at the focus.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // A press as the desktop delivers it: the mac key code and flags ride as the native ones.
    void press(int qtKey, std::uint16_t macCode, std::uint64_t flags, bool repeat = false) {
        QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier, 0, macCode, quint32(flags), QString(), repeat);
        QApplication::sendEvent(capture, &event);
    }
};

using namespace testing;

TEST_F(Capture, TurnsEveryPressIntoAnOutcome) {
    make(false);
    EXPECT_TRUE(capture->hasFocus()) << "it takes the focus when it shows";
    struct Case {
        int qtKey;
        std::uint16_t code;
        std::uint64_t flags;
        std::string outcome;
        bool beeps;
    };
    // The names follow the Mac side: code 51 is Backspace to Qt but comes out as delete, and
    // option is written alt. Shift alone is too little for H but enough for F5.
    const Case cases[] = {
        {Qt::Key_H, 4, control | option, "ctrl+alt+h", false},
        {Qt::Key_Q, 12, command, "cmd+q", false},
        {Qt::Key_Comma, 43, command, "cmd+comma", false},
        {Qt::Key_Escape, 53, 0, "cancel", false},
        {Qt::Key_Escape, 53, control, "ctrl+escape", false},
        {Qt::Key_H, 4, 0, "needs-modifier", true},
        {Qt::Key_H, 4, shift, "needs-modifier", true},
        {Qt::Key_F5, 96, shift, "shift+f5", false},
        {Qt::Key_Backspace, 51, 0, "needs-modifier", true},  // no clear action: an ordinary key
        {Qt::Key_Backspace, 51, control, "ctrl+delete", false},
        {Qt::Key_F13, 105, control, "unsupported", true},
        {Qt::Key_Tab, 48, 0, "needs-modifier", true},  // Tab is a key like the others, not a focus move
    };
    for (const Case& c : cases) {
        outcomes.clear();
        // The beep count runs on through the table while the list is emptied, so one press is
        // judged by the difference: 0 before and 1 after the bare H.
        const int before = beeps;
        press(c.qtKey, c.code, c.flags);
        ASSERT_EQ(outcomes.size(), 1u) << c.outcome;
        EXPECT_EQ(outcomes[0], c.outcome);
        EXPECT_EQ(beeps - before, c.beeps ? 1 : 0) << c.outcome;
    }
    EXPECT_TRUE(capture->hasFocus());
}

TEST_F(Capture, RepeatsAndLoneModifiersGiveNothing) {
    make(false);
    press(Qt::Key_H, 4, control | option);
    press(Qt::Key_H, 4, control | option, true);
    press(Qt::Key_H, 4, control | option, true);
    press(Qt::Key_Control, 59, control);
    press(Qt::Key_Shift, 56, shift);
    EXPECT_EQ(outcomes, std::vector<std::string>{"ctrl+alt+h"});
}

TEST_F(Capture, BareDeleteClearsThenCancelsWhenTheFieldCanClear) {
    make(true);
    // A bare Delete gives two entries, the clear and then a cancel. Shift makes it an ordinary
    // refused key, which accounts for the one beep.
    press(Qt::Key_Backspace, 51, 0);
    press(Qt::Key_Delete, 117, 0);
    press(Qt::Key_Backspace, 51, shift);  // not the gesture
    EXPECT_EQ(outcomes, (std::vector<std::string>{"delete", "cancel", "delete", "cancel", "needs-modifier"}));
    EXPECT_EQ(beeps, 1);
}

TEST_F(Capture, WhileItHasTheFocusMenuKeysAreRecordedNotObeyed) {
    make(false);
    int quits = 0;
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &window);
    QObject::connect(quit, &QShortcut::activated, [&] { ++quits; });
    // Qt sends a ShortcutOverride before it tries the shortcuts; once a widget accepts it, the key
    // goes on to that widget as an ordinary press.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Q, Qt::ControlModifier);
    QApplication::sendEvent(capture, &override);
    EXPECT_TRUE(override.isAccepted()) << "the window's shortcuts do not see it";
    EXPECT_EQ(quits, 0);
}

TEST_F(Capture, NoFocusMoveEndsTheRecordingAndAClickOrTabElsewhereGivesTheFocusBack) {
    make(false);
    // The window losing and regaining the focus: still recording, focus back.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(capture, &away);
    EXPECT_TRUE(outcomes.empty());
    // A click, a Tab or a Shift-Tab into another control: the recording goes on, and the next keys are its.
    for (Qt::FocusReason reason : {Qt::MouseFocusReason, Qt::TabFocusReason, Qt::BacktabFocusReason}) {
        other->setFocus(reason);
        QApplication::processEvents();
        EXPECT_TRUE(capture->hasFocus()) << reason;
    }
    EXPECT_TRUE(outcomes.empty());
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_H, Qt::NoModifier, 0, 4, quint32(control | option));
    // Sent to whichever widget has the focus, not to the capture by name: had the line edit kept
    // the focus, no outcome would be recorded.
    QApplication::sendEvent(QApplication::focusWidget(), &typed);
    EXPECT_EQ(outcomes, std::vector<std::string>{"ctrl+alt+h"});
    EXPECT_TRUE(other->text().isEmpty());
}

TEST(MacKeyPress, ReadsDesktopPressesAndTypedOnes) {
    // The desktop's own: the native key code and flags.
    QKeyEvent native(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, 0, 43, quint32(MacKeyPress::command));
    EXPECT_EQ(macKeyPress(native), (MacKeyPress{43, MacKeyPress::command, false}));
    // Typed: Shift+1 comes as "!", still the key 1; Qt's Control is Command, its Meta Control.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
    const auto press = macKeyPress(typed);
    ASSERT_TRUE(press);
    EXPECT_EQ(press->keyCode, 18);
    EXPECT_EQ(press->flags, MacKeyPress::shift | MacKeyPress::command | MacKeyPress::control);
    // A key with a native scan code comes from a real keyboard: its Qt key counts.
    QKeyEvent keyboard(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, 38, 97, 0);
    // The native code 97 and the empty native flags are passed over: Key_A gives code 0 and Qt's
    // Alt gives option.
    EXPECT_EQ(macKeyPress(keyboard), (MacKeyPress{0, MacKeyPress::option, false}));
    QKeyEvent unknown(QEvent::KeyPress, Qt::Key_VolumeUp, Qt::ControlModifier);
    // A key with no Mac code still gives a press, marked as unknown, while a modifier alone gives
    // none at all.
    EXPECT_EQ(macKeyPress(unknown)->keyCode, MacKeyPress::unknownKey);
    QKeyEvent modifier(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(macKeyPress(modifier), std::nullopt);
}

}  // namespace
}  // namespace korvix_ui::shortcuts
