// Korvix's windows on the simulated desktop, with real widgets: the bridge
// lists them with their elements, sends only what changed, hands the desktop's
// pointer and keys to the widgets as Qt events, and the desktop's picture
// shows their pixels at their level and alpha.

#include "app/ui/desktop/desktop_bridge.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include "app/core/runtime/manual_scheduler.h"
#include "app/ui/desktop/element_source.h"
#include "app/ui/desktop/pointer_monitor.h"
#include "app/ui/desktop/voice_over.h"
#include "app/ui/desktop/window_record.h"
#include "sim/app/in_process_app_ports.h"
#include "sim/input_script.h"
#include "sim/render/snapshot_renderer.h"

namespace korvix_ui::desktop {
namespace {

namespace sim = korvix::sim;
namespace ports = korvix_app::ports;
using ::testing::IsEmpty;

// A window painted in one colour.
class Swatch final : public QWidget {
public:
    explicit Swatch(QColor colour, Qt::WindowFlags flags = {}) : QWidget(nullptr, flags), colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

// A strip of painted tiles, each an element of its window.
class Tiles final : public QWidget, public ElementSource {
public:
    std::vector<PaintedElement> paintedElements() const override {
        return {{"strip.window.7", "button", "Mail", "", QRectF(10, 10, 40, 30), true, std::nullopt, true},
                {"strip.window.8", "button", "Notes", "", QRectF(60, 10, 40, 30)},
                {"strip.window.9", "button", "Off the edge", "", QRectF(500, 10, 40, 30)}};
    }
    std::vector<QPoint> presses;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::darkGray); }
    void mousePressEvent(QMouseEvent* event) override { presses.push_back(event->position().toPoint()); }
};

class DesktopBridgeTest : public ::testing::Test {
protected:
    DesktopBridgeTest()
        : desktop(std::make_shared<sim::SimDesktop>(sim::empty_world(), true)),
          app(sim::connect_app_in_process(desktop)),
          bridge(std::make_unique<DesktopBridge>(app->appWindows(), scheduler)) {}

    // Lets Qt paint, the bridge send what changed, and the application take
    // the input the desktop sent back, until all of it is done.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            scheduler.advanceBy(DesktopBridge::imageDelay);
            app->runLoop().runPending();
        }
    }
    std::optional<ports::AppWindowRecord> record(const std::string& identifier) {
        for (const auto& [key, window] : desktop->app_world().windows)
            if (window.record.identifier == identifier) return window.record;
        return std::nullopt;
    }
    static const ports::WindowElement* element(const ports::AppWindowRecord& r, const std::string& name) {
        for (const auto& e : r.elements)
            if (e.identifier == name || (e.identifier.empty() && e.label == name)) return &e;
        return nullptr;
    }
    void type(std::string_view text) {
        const auto events = sim::type_text(text);
        ASSERT_TRUE(events);
        for (const auto& event : *events) desktop->inject(event);
        settle();
    }
    void press(std::string_view chord) {
        for (const auto& event : sim::key_press(*sim::parse_chord(chord))) desktop->inject(event);
        settle();
    }
    void click(const std::string& element) {
        auto at = desktop->click_app_element(element);
        ASSERT_TRUE(at) << at.error().message;
        settle();
    }

    korvix_app::runtime::ManualScheduler scheduler;
    std::shared_ptr<sim::SimDesktop> desktop;
    std::unique_ptr<sim::InProcessAppPorts> app;
    std::unique_ptr<DesktopBridge> bridge;
};

TEST_F(DesktopBridgeTest, AWindowIsListedWithItsElementsAndOnlyItsChangesAreSent) {
    auto settings = std::make_unique<QWidget>();
    settings->setObjectName("settings");
    settings->setAccessibleName("Korvix Settings");
    settings->setWindowTitle("Settings");
    auto* layout = new QVBoxLayout(settings.get());
    auto* heading = new QLabel("<b>General</b>");
    heading->setObjectName("settings.title");
    auto* name = new QLineEdit("Work");
    name->setObjectName("settings.name");
    auto* dock = new QCheckBox("Show in Dock");
    dock->setObjectName("settings.dock");
    dock->setProperty("korvix.role", "switch");
    dock->setChecked(true);
    auto* save = new QPushButton("Save && Close");
    auto* later = new QPushButton("Later");
    later->setObjectName("settings.later");
    later->setEnabled(false);
    auto* hidden = new QPushButton("Hidden");
    hidden->setObjectName("settings.hidden");
    for (QWidget* w : std::initializer_list<QWidget*>{heading, name, dock, save, later, hidden, new QWidget})
        layout->addWidget(w);
    hidden->hide();
    settings->setGeometry(200, 150, 400, 300);
    settings->show();
    settle();

    auto r = record("settings");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->label, "Korvix Settings");
    EXPECT_EQ(r->title, "Settings");
    EXPECT_EQ(r->level, 0);
    EXPECT_EQ(r->frame, (korvix_app::geometry::Rect{200, 150, 400, 300}));
    EXPECT_EQ(r->alpha, 1);
    EXPECT_TRUE(r->visible);
    EXPECT_TRUE(r->key);
    EXPECT_FALSE(r->clickThrough);
    ASSERT_EQ(r->elements.size(), 5u) << "the hidden button and the nameless widget are not listed";
    const auto* title = element(*r, "settings.title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->role, "staticText");
    EXPECT_EQ(title->value, "General") << "as text, not markup";
    EXPECT_EQ(element(*r, "settings.name")->role, "textField");
    EXPECT_EQ(element(*r, "settings.name")->value, "Work");
    EXPECT_EQ(element(*r, "settings.dock")->role, "switch");
    EXPECT_EQ(element(*r, "settings.dock")->checked, true);
    ASSERT_TRUE(element(*r, "Save & Close"));
    EXPECT_EQ(element(*r, "Save & Close")->role, "button");
    EXPECT_FALSE(element(*r, "settings.later")->enabled);
    const QPoint nameAt = name->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(element(*r, "settings.name")->frame,
              (korvix_app::geometry::Rect{double(nameAt.x()), double(nameAt.y()), double(name->width()),
                                          double(name->height())}));
    ASSERT_TRUE(desktop->app_world().windows.begin()->second.image);

    // Nothing changes, nothing goes.
    const auto before = bridge->counts();
    settle();
    settings->update();  // a repaint that draws the same pixels
    settle();
    EXPECT_EQ(bridge->counts().records, before.records);
    EXPECT_EQ(bridge->counts().images, before.images);

    settings->setWindowOpacity(0.5);  // a fade: no repaint
    settle();
    EXPECT_NEAR(record("settings")->alpha, 0.5, 1 / 255.0);
    name->setText("Home");
    settings->setProperty("korvix.level", 4);
    settle();
    r = record("settings");
    EXPECT_EQ(element(*r, "settings.name")->value, "Home");
    EXPECT_NEAR(r->alpha, 0.5, 1 / 255.0);
    EXPECT_EQ(r->level, 4);

    settings->hide();
    settle();
    EXPECT_FALSE(record("settings")->visible);
    settings.reset();
    settle();
    EXPECT_THAT(desktop->app_world().windows, IsEmpty());
}

// Qt's stock dialogs mark mnemonics in their labels' texts ("&Basic colors");
// the desktop reads them as the person sees them. A label without a buddy
// shows its "&" as written.
TEST_F(DesktopBridgeTest, StockDialogLabelsAreListedWithoutTheirMnemonicMarks) {
    QColorDialog colors(Qt::red);
    colors.setOptions(QColorDialog::DontUseNativeDialog);
    auto* team = new QLabel("R&D team", &colors);
    team->setObjectName("colors.team");
    colors.show();
    settle();
    std::vector<std::string> labels;
    for (const auto& e : describeWindow(&colors, 1, true).elements) labels.push_back(e.label);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Basic colors"), labels.end());
    for (const std::string& label : labels)
        if (label != "R&D team") {
            EXPECT_EQ(label.find('&'), std::string::npos) << label;
        }
    EXPECT_NE(std::find(labels.begin(), labels.end(), "R&D team"), labels.end());
}

// A heading is listed as one, decoration not at all, and the VoiceOver cursor
// lands on an element only once the desktop lists it.
TEST_F(DesktopBridgeTest, HeadingsHiddenDecorationAndTheVoiceOverCursor) {
    QWidget window;
    window.setObjectName("onboarding");
    auto* layout = new QVBoxLayout(&window);
    auto* step = new QLabel("Step 1 of 4");
    hideFromVoiceOver(step);
    auto* decoration = new QWidget;
    decoration->setObjectName("onboarding.decoration");
    hideFromVoiceOver(decoration);
    auto* inside = new QPushButton("Inside", decoration);
    inside->setObjectName("onboarding.inside");
    auto* title = new QLabel("Ready");
    title->setObjectName("onboarding.title");
    markHeading(title);
    for (QWidget* w : std::initializer_list<QWidget*>{step, decoration, title}) layout->addWidget(w);
    window.setGeometry(100, 100, 300, 200);
    window.show();
    settle();
    auto r = record("onboarding");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->elements.size(), 1u) << "neither the step label nor the decoration and what is inside it";
    EXPECT_EQ(r->elements[0].identifier, "onboarding.title");
    EXPECT_EQ(r->elements[0].role, "heading");
    EXPECT_EQ(r->elements[0].label, "Ready");
    EXPECT_FALSE(desktop->app_world().voice_over_cursor);

    // A title that has just come: the desktop hears of it before the cursor moves there.
    auto* next = new QLabel("Allow Korvix to move windows");
    next->setObjectName("onboarding.next");
    layout->addWidget(next);
    next->show();
    moveVoiceOverCursor(next);
    EXPECT_FALSE(desktop->app_world().voice_over_cursor) << "only once the records go";
    settle();
    const auto cursor = desktop->app_world().voice_over_cursor;
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->window, bridge->windowId(&window));
    EXPECT_EQ(cursor->element, "onboarding.next");
    EXPECT_TRUE(element(*record("onboarding"), "onboarding.next"));

    QWidget unseen;
    auto* elsewhere = new QLabel("Elsewhere", &unseen);
    elsewhere->setObjectName("unseen.title");
    moveVoiceOverCursor(elsewhere);
    settle();
    EXPECT_EQ(desktop->app_world().voice_over_cursor->element, "onboarding.next") << "a window never shown";
    window.hide();
    settle();
    EXPECT_FALSE(desktop->app_world().voice_over_cursor) << "the window took it with it";
}

TEST_F(DesktopBridgeTest, ClicksAndKeysReachTheWidgetsAsQtEvents) {
    QWidget sheet;
    sheet.setObjectName("sheet");
    auto* layout = new QVBoxLayout(&sheet);
    auto* field = new QLineEdit;
    field->setObjectName("sheet.field");
    auto* ok = new QPushButton("OK");
    ok->setObjectName("sheet.ok");
    layout->addWidget(field);
    layout->addWidget(ok);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    sheet.setGeometry(300, 200, 300, 150);
    sheet.show();
    settle();

    click("sheet.ok");
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ok->underMouse());
    click("sheet.field");
    EXPECT_FALSE(ok->underMouse());
    EXPECT_TRUE(field->hasFocus());
    type("Hé 1!");
    EXPECT_EQ(field->text(), "Hé 1!");
    press("delete");
    EXPECT_EQ(field->text(), "Hé 1");
    press("cmd+a");  // Command is Qt's Control: select all
    type("x");
    EXPECT_EQ(field->text(), "x");
    EXPECT_EQ(record("sheet")->elements.front().value, "x");

    // A press on the desktop outside: the sheet stops being key and hears no
    // more keys, and the monitor of presses outside hears where it was.
    std::vector<QPointF> outside;
    QObject listening;
    QObject::connect(&PointerMonitor::instance(), &PointerMonitor::pressedOutside, &listening,
                     [&](QPointF at) { outside.push_back(at); });
    desktop->press({1500, 900});
    desktop->release({1500, 900});
    settle();
    EXPECT_EQ(outside, std::vector<QPointF>{QPointF(1500, 900)});
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);
    EXPECT_FALSE(record("sheet")->key);
    type("y");
    EXPECT_EQ(field->text(), "x");
}

// A window "settings" holding one field, "settings.field", shown at `frame`.
struct WindowWithField {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    explicit WindowWithField(QRect frame) {
        window.setObjectName("settings");
        field->setObjectName("settings.field");
        window.setGeometry(frame);
        window.show();
    }
};

TEST_F(DesktopBridgeTest, AWindowThatTakesNoKeysNeverBecomesKey) {
    WindowWithField shown({100, 100, 300, 100});
    QWidget& settings = shown.window;
    QLineEdit* field = shown.field;
    settle();
    Swatch sheet(Qt::yellow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    sheet.setObjectName("overlay.cheatsheet");
    sheet.setAttribute(Qt::WA_ShowWithoutActivating);
    sheet.setGeometry(600, 100, 200, 200);
    sheet.show();
    settle();
    EXPECT_TRUE(record("settings")->key);
    EXPECT_FALSE(record("overlay.cheatsheet")->key);
    EXPECT_EQ(QGuiApplication::focusWindow(), settings.windowHandle());

    click("settings.field");
    desktop->press({700, 200});  // the panel takes the click, not the keys
    desktop->release({700, 200});
    settle();
    type("ok");
    EXPECT_EQ(field->text(), "ok");
    EXPECT_TRUE(record("settings")->key);
}

// A sheet that ends hands the keys back to the window it stood over, as on
// macOS; one that ends while another application has the keys leaves them there.
TEST_F(DesktopBridgeTest, TheWindowBehindASheetIsKeyAgainWhenTheSheetEnds) {
    WindowWithField shown({100, 100, 400, 300});
    QWidget& settings = shown.window;
    QLineEdit* field = shown.field;
    settle();
    click("settings.field");
    auto openSheet = [&] {
        auto* sheet = new QDialog(&settings);
        sheet->setObjectName("settings.sheet");
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        auto* done = new QPushButton("Continue", sheet);
        done->setObjectName("settings.sheet.done");
        QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->setGeometry(150, 100, 300, 120);
        sheet->open();
        settle();
        return sheet;
    };
    QPointer<QDialog> sheet = openSheet();
    ASSERT_TRUE(record("settings.sheet")->key);
    ASSERT_EQ(record("settings.sheet")->parent, record("settings")->id);

    click("settings.sheet.done");
    ASSERT_FALSE(sheet);
    EXPECT_TRUE(record("settings")->key);
    type("ok");
    EXPECT_EQ(field->text(), "ok");

    sheet = openSheet();
    desktop->press({1500, 900});  // another application takes the keys
    desktop->release({1500, 900});
    settle();
    sheet->accept();
    settle();
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);
    EXPECT_FALSE(record("settings")->key);
}

// A window with sheets takes no keys: its sheet in front holds them, when
// the window is brought forward (a link, a menu command) and when a sheet
// over that sheet ends; once the last sheet ends the window is key again.
TEST_F(DesktopBridgeTest, TheSheetInFrontHoldsTheKeysOfItsWindow) {
    WindowWithField shown({100, 100, 600, 400});
    QWidget& settings = shown.window;
    settle();
    click("settings.field");
    auto openSheet = [&](const QString& name, QRect frame) {
        auto* sheet = new QDialog(&settings);
        sheet->setObjectName(name);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        auto* field = new QLineEdit(sheet);
        field->setObjectName(name + ".field");
        auto* done = new QPushButton("Done", sheet);
        done->setObjectName(name + ".done");
        done->move(0, 40);
        QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
        sheet->setWindowModality(Qt::WindowModal);
        sheet->setGeometry(frame);
        sheet->open();
        settle();
        return sheet;
    };
    QPointer<QDialog> editor = openSheet("profiles.editor", {150, 100, 500, 300});
    ASSERT_TRUE(record("profiles.editor")->key);
    QPointer<QDialog> capture = openSheet("profiles.deskCapture", {250, 100, 300, 120});
    ASSERT_TRUE(record("profiles.deskCapture")->key);

    press("return");  // Capture
    ASSERT_FALSE(capture);
    EXPECT_TRUE(record("profiles.editor")->key) << "the sheet under it, not its window";
    EXPECT_FALSE(record("settings")->key);
    type("a");
    EXPECT_EQ(editor->findChild<QLineEdit*>()->text(), "a");

    // Brought forward, the window hands the keys to its sheet; the desktop never hears it was key.
    std::vector<bool> settingsKey;
    settings.activateWindow();
    for (int round = 0; round < 4; ++round) {
        settle();
        settingsKey.push_back(record("settings")->key);
    }
    EXPECT_EQ(QGuiApplication::focusWindow(), editor->windowHandle());
    EXPECT_TRUE(record("profiles.editor")->key);
    EXPECT_EQ(std::count(settingsKey.begin(), settingsKey.end(), true), 0);
    // So does a click on it.
    desktop->press({120, 450});
    desktop->release({120, 450});
    settle();
    EXPECT_TRUE(record("profiles.editor")->key);

    click("profiles.editor.done");
    ASSERT_FALSE(editor);
    EXPECT_TRUE(record("settings")->key);
    type("b");
    EXPECT_EQ(shown.field->text(), "b");
}

// As the key window closes, the desktop makes the next window of the
// application in front order key (the panel that takes no keys is passed
// over), and the keys typed reach it.
TEST_F(DesktopBridgeTest, WhenTheKeyWindowClosesTheNextWindowInFrontIsKey) {
    WindowWithField back({100, 100, 300, 100});
    back.window.setObjectName("onboarding");
    back.field->setObjectName("onboarding.field");
    WindowWithField front({500, 100, 300, 100});
    settle();
    click("onboarding.field");  // the application comes to the front with its windows
    click("settings.field");
    Swatch notice(Qt::yellow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    notice.setObjectName("overlay.change");
    notice.setGeometry(600, 300, 200, 50);
    notice.show();
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel.setObjectName("overlay.overview");
    panel.setGeometry(0, 0, 900, 600);
    panel.show();
    panel.activateWindow();
    settle();
    ASSERT_TRUE(record("overlay.overview")->key);

    panel.hide();
    settle();
    EXPECT_TRUE(record("settings")->key) << "the front-most window that can be key";
    front.window.close();
    settle();
    EXPECT_TRUE(record("onboarding")->key);
    EXPECT_EQ(QApplication::activeWindow(), &back.window);
    type("ok");
    EXPECT_EQ(back.field->text(), "ok");
}

// A click that makes a window key and closes it (a button of a window behind)
// passes the keys on all the same: the desktop hears the window was key
// before the release closes it, and makes the next window in front key.
TEST_F(DesktopBridgeTest, AWindowMadeKeyAndClosedByOneClickPassesTheKeysOn) {
    WindowWithField back({100, 100, 300, 100});
    back.window.setObjectName("onboarding");
    back.field->setObjectName("onboarding.field");
    WindowWithField front({500, 100, 300, 100});
    auto* close = new QPushButton("Close", &front.window);
    close->setObjectName("settings.close");
    close->move(0, 40);
    close->show();
    QObject::connect(close, &QPushButton::clicked, &front.window, &QWidget::close);
    settle();
    click("onboarding.field");
    ASSERT_TRUE(record("onboarding")->key);
    ASSERT_FALSE(record("settings")->key);

    click("settings.close");
    ASSERT_FALSE(front.window.isVisible());
    EXPECT_TRUE(record("onboarding")->key);
    EXPECT_EQ(QApplication::activeWindow(), &back.window);
    type("ok");
    EXPECT_EQ(back.field->text(), "ok");
}

// A panel that takes no keys hands them back when the platform activates it
// anyway, but not from a window shown after it that took them meanwhile.
TEST_F(DesktopBridgeTest, AWindowShownRightAfterAPanelThatTakesNoKeysKeepsTheKeys) {
    WindowWithField shown({100, 100, 400, 300});
    settle();
    click("settings.field");
    Swatch notice(Qt::yellow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    notice.setObjectName("overlay.change");
    notice.setGeometry(600, 100, 200, 50);
    notice.show();
    QDialog question;
    question.setObjectName("confirmationSheet");
    auto* field = new QLineEdit(&question);
    question.setGeometry(200, 200, 300, 100);
    question.show();
    settle();
    EXPECT_TRUE(record("confirmationSheet")->key);
    EXPECT_FALSE(record("settings")->key);
    type("y");
    EXPECT_EQ(field->text(), "y");
}

// A pop-up menu takes the keys while it shows (arrows move, Return chooses,
// Escape closes it), and the window it opened from stays key throughout.
TEST_F(DesktopBridgeTest, APopUpMenuTakesTheKeysAndItsWindowStaysKey) {
    WindowWithField shown({100, 100, 400, 200});
    auto* placement = new QComboBox(&shown.window);
    placement->setObjectName("rules.placement");
    placement->addItems({"Tile", "Float", "Full width"});
    placement->setGeometry(20, 60, 200, 30);
    placement->show();
    settle();
    click("settings.field");
    auto popUp = [&]() -> QWidget* {
        QWidget* open = QApplication::activePopupWidget();
        return open && open->isVisible() ? open : nullptr;
    };

    click("rules.placement");
    ASSERT_TRUE(popUp());
    const auto menu = record(windowIdentifier(popUp()).toStdString());
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->popUp);
    EXPECT_FALSE(menu->key);
    EXPECT_TRUE(record("settings")->key);
    press("down");
    press("return");
    EXPECT_EQ(placement->currentIndex(), 1);
    EXPECT_FALSE(popUp());

    click("rules.placement");
    ASSERT_TRUE(popUp());
    press("down");
    press("escape");
    EXPECT_FALSE(popUp());
    EXPECT_EQ(placement->currentIndex(), 1) << "Escape chooses nothing";
    EXPECT_TRUE(record("settings")->key);
    EXPECT_EQ(QApplication::activeWindow(), &shown.window);

    QMenu context;
    context.setObjectName("menu.context");
    context.addAction("Copy");
    int pasted = 0;
    QObject::connect(context.addAction("Paste"), &QAction::triggered, [&] { ++pasted; });
    context.popup(QPoint(150, 150));
    settle();
    press("down");
    press("down");
    press("return");
    EXPECT_EQ(pasted, 1);
    EXPECT_TRUE(record("settings")->key);
}

// Wherever the toolkit would put it, a sheet stands as on macOS: centred
// across its window, hanging from its top edge, and it goes where the window goes.
TEST_F(DesktopBridgeTest, ASheetStandsCentredUnderItsWindowsTopAndMovesWithIt) {
    WindowWithField shown({100, 100, 400, 300});
    QWidget& settings = shown.window;
    settle();
    QDialog sheet(&settings);
    sheet.setObjectName("settings.sheet");
    sheet.setWindowModality(Qt::WindowModal);
    sheet.setGeometry(-200, 500, 300, 120);
    sheet.open();
    settle();
    EXPECT_EQ(sheet.geometry(), QRect(150, 100, 300, 120));
    EXPECT_EQ(record("settings.sheet")->frame, (korvix_app::geometry::Rect{150, 100, 300, 120}));
    settings.setGeometry(300, 200, 400, 300);
    settle();
    EXPECT_EQ(sheet.geometry(), QRect(350, 200, 300, 120));
    sheet.resize(200, 160);
    settle();
    EXPECT_EQ(sheet.geometry(), QRect(400, 200, 200, 160));

    // A window that is no sheet stays where it is put.
    QDialog free;
    free.setObjectName("free");
    free.setGeometry(20, 600, 200, 100);
    free.show();
    settle();
    EXPECT_EQ(free.geometry(), QRect(20, 600, 200, 100));
}

TEST_F(DesktopBridgeTest, PaintedItemsAreElementsAndAClickReachesTheirWidget) {
    Tiles strip;
    strip.setObjectName("strip");
    strip.setGeometry(400, 300, 300, 50);
    strip.show();
    settle();
    auto r = record("strip");
    ASSERT_TRUE(r);
    const auto* mail = element(*r, "strip.window.7");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->frame, (korvix_app::geometry::Rect{410, 310, 40, 30}));
    EXPECT_EQ(mail->selected, true);
    EXPECT_TRUE(element(*r, "strip.window.8"));
    EXPECT_FALSE(element(*r, "strip.window.9")) << "painted outside the widget";

    click("Notes");
    ASSERT_EQ(strip.presses.size(), 1u);
    EXPECT_EQ(strip.presses[0], QPoint(80, 25));
}

// A scroll area's content is opaque and covers its viewport: what it holds is
// listed all the same; what is scrolled out of sight is listed whole and not
// hittable, and a click on it scrolls it into view first.
TEST_F(DesktopBridgeTest, WhatAnOpaqueScrolledPageHoldsIsListedAndAClickScrollsItIn) {
    QScrollArea area;
    area.setObjectName("settings");
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    auto* shown = new QPushButton("Shown");
    shown->setObjectName("page.shown");
    column->addWidget(shown);
    column->addSpacing(900);
    auto* below = new QPushButton("Below");
    below->setObjectName("page.below");
    int pressed = 0;
    QObject::connect(below, &QPushButton::clicked, [&pressed] { ++pressed; });
    column->addWidget(below);
    area.setWidget(page);
    area.setWidgetResizable(true);
    area.setGeometry(100, 100, 300, 200);
    area.show();
    settle();
    const auto r = record("settings");
    ASSERT_TRUE(r);
    ASSERT_TRUE(element(*r, "page.shown"));
    EXPECT_TRUE(element(*r, "page.shown")->hittable);
    const auto* out = element(*r, "page.below");
    ASSERT_TRUE(out) << "scrolled out of sight, still there";
    EXPECT_FALSE(out->hittable);
    EXPECT_GT(out->frame.y, 300) << "its whole frame, below the area";
    EXPECT_GT(out->frame.height, 10);
    EXPECT_NEAR(out->scrollViewport.y, r->frame.y, 2) << "the area it scrolls in, inside its frame";
    EXPECT_THAT(desktop->click_app_element("page.below").error().message, ::testing::HasSubstr("scrolled out of view"));

    // As click-element does: a wheel step at a time until it is in view, then the click.
    int steps = 0;
    while (!desktop->scroll_app_element_into_view("page.below") && steps < 100) {
        ++steps;
        settle();
    }
    EXPECT_GT(steps, 0);
    click("page.below");
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(element(*record("settings"), "page.below")->hittable);
}

TEST_F(DesktopBridgeTest, AMenusItemsAndATabBarsTabsAreElementsThatTakeClicks) {
    QTabWidget tabs;
    tabs.setObjectName("settings");
    tabs.addTab(new QWidget, "&General");
    tabs.addTab(new QWidget, "Advanced");
    tabs.tabBar()->setTabData(1, "settings.sidebar.advanced");
    tabs.setGeometry(100, 100, 400, 300);
    tabs.show();
    settle();
    click("settings.sidebar.advanced");
    EXPECT_EQ(tabs.currentIndex(), 1);
    const auto settings = record("settings");
    ASSERT_TRUE(settings);
    const auto* general = element(*settings, "General");
    ASSERT_TRUE(general);
    EXPECT_EQ(general->role, "tab");
    EXPECT_EQ(general->selected, false);

    QMenu menu;
    menu.setObjectName("menu.window");
    QAction* copy = menu.addAction("Copy && Paste");
    copy->setObjectName("menu.copy");
    menu.addSeparator();
    menu.addAction("Disabled")->setEnabled(false);
    int copies = 0;
    QObject::connect(copy, &QAction::triggered, [&] { ++copies; });
    menu.popup(QPoint(600, 200));
    settle();
    const auto r = record("menu.window");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->level, popUpMenuLevel);
    ASSERT_EQ(r->elements.size(), 2u);
    EXPECT_EQ(r->elements[0].label, "Copy & Paste");
    EXPECT_FALSE(r->elements[1].enabled);
    click("menu.copy");
    EXPECT_EQ(copies, 1);
    EXPECT_FALSE(menu.isVisible());
}

// The desktop's picture, drawn by the daemon's renderer from what the bridge sent.
TEST_F(DesktopBridgeTest, TheDesktopsPictureShowsTheWindowsAtTheirLevelAndAlpha) {
    sim::AppSpec editor;
    editor.bundle_id = "com.example.Editor";
    editor.name = "Editor";
    editor.color = 0x808080;
    sim::WindowSpec spec;
    spec.frame = korvix_engine::platform::macos::Rect{{100, 100}, {800, 600}};
    editor.windows.push_back(spec);
    desktop->launch_app(editor);

    Swatch panel(Qt::red, Qt::Tool | Qt::FramelessWindowHint);
    panel.setProperty("korvix.level", 3);
    panel.setGeometry(150, 150, 100, 100);
    Swatch normal(Qt::blue);
    normal.setObjectName("normal");
    normal.setGeometry(500, 300, 100, 100);
    Swatch faded(Qt::green, Qt::Tool | Qt::FramelessWindowHint);
    faded.setProperty("korvix.level", 3);
    faded.setWindowOpacity(0.5);
    faded.setGeometry(300, 400, 100, 100);
    for (QWidget* w : std::initializer_list<QWidget*>{&panel, &normal, &faded}) w->show();
    settle();

    auto picture = [&] {
        auto png = sim::render::render_png(desktop->snapshot());
        EXPECT_TRUE(png);
        QImage image;
        image.loadFromData(png->data(), int(png->size()), "PNG");
        return image;
    };
    // The picture has a 24-pixel margin and draws a 1728-point display at one pixel a point.
    auto at = [](const QImage& image, int x, int y) { return image.pixelColor(x + 24, y + 24); };
    QImage image = picture();
    EXPECT_EQ(at(image, 200, 200), QColor(Qt::red));
    EXPECT_EQ(at(image, 550, 350), QColor(Qt::blue)) << "shown after the editor's window: in front of it";
    // Half green over the editor's light body (250, 250, 250).
    const QColor blended = at(image, 350, 450);
    EXPECT_NEAR(blended.red(), 125, 12) << blended.name().toStdString();
    EXPECT_NEAR(blended.green(), 252, 12) << blended.name().toStdString();
    // A document window has its title bar above its content; a panel has none.
    ASSERT_TRUE(record("normal")->titled);
    EXPECT_EQ(at(image, 590, 286), QColor(234, 234, 236));
    EXPECT_EQ(at(image, 240, 140), QColor(250, 250, 250)) << "over the panel: the editor's body";

    desktop->focus_window(desktop->snapshot().windows.front().id);  // the editor comes forward
    image = picture();
    EXPECT_NE(at(image, 550, 350), QColor(Qt::blue));
    EXPECT_EQ(at(image, 200, 200), QColor(Qt::red)) << "a floating panel stays above";
}

}  // namespace
}  // namespace korvix_ui::desktop
