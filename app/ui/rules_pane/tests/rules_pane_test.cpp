// The Apps pane on a store in virtual time: the empty state, adding a rule
// through the application panel (selected and opened at once; a second rule
// for the same application only gets a notice), the rule rows, the editor
// sheet's controls writing as they change, the title pattern that only
// "Apply" sends and the store refuses when it does not compile, removal
// after a confirmation, and reordering.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>

#include "app/core/localization/localizer.h"
#include "app/core/rules_pane/rule_edits.h"
#include "app/core/store/config_binding.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/brand_empty_state.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/disclosure_button.h"
#include "app/ui/controls/editable_list.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/line_limited_label.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/setting_anchor.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/desktop/window_record.h"
#include "app/ui/panes/tests/settings_fixture.h"
#include "app/ui/rules_pane/rule_editor_sheet.h"
#include "app/ui/rules_pane/rule_pattern_editor.h"
#include "app/ui/rules_pane/rule_row.h"
#include "app/ui/rules_pane/rule_section.h"
#include "app/ui/rules_pane/rules_pane.h"
#include "app/ui/sheets/confirmation_sheet.h"
#include "app/ui/tests/gallery.h"
#include "base/testing/scratch_folder.h"

namespace korvix_ui::rules_pane {
namespace {

namespace core = korvix_app;
using core::localization::Localizer;
using core::settings::AppConfiguration;
using core::settings::WindowRule;
using korvix_ui::testing::saveToGallery;
using namespace std::chrono_literals;

// The random id keeps rules apart even when they share an application. By default the rule is
// tiled at half width.
WindowRule rule(std::string bundle, bool floating = false, double width = 0.5) {
    WindowRule r;
    r.id = core::ids::Uuid::random();
    r.bundleIdentifier = std::move(bundle);
    r.floating = floating;
    r.preferredWidth = width;
    return r;
}

// Each test calls open() with its starting rules before touching pane. The pane belongs to the
// scroll area, so the pointer here must not be used once scroll is reset.
struct RulesPaneTest : panes::testing::SettingsFixture {
    std::unique_ptr<QScrollArea> scroll;
    RulesPane* pane = nullptr;
    // What the user picks in the application panel next; empty: they cancel.
    std::vector<std::string> chosen;
    // Counts how often the panel was opened, which tells a cancelled choice from a button that did
    // nothing.
    int panels = 0;

    void SetUp() override {
        // Replaces the real lookup, so names and icons do not depend on what the machine has
        // installed. Notes is the one known application; any other id gets an empty entry.
        design::AppIcons::setLookup([](const std::string& id) {
            design::AppIcons::Entry entry;
            if (id == "com.apple.Notes") {
                QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
                icon.fill(QColor(250, 200, 60));
                entry.image = icon;
                entry.name = "Notes";
            }
            return entry;
        });
    }
    void TearDown() override {
        // The sheets go first, while the pane can still be asked for them. settle() then lets
        // deferred deletions run before the lookup they may use is reset.
        if (pane && pane->editor()) delete pane->editor();
        if (pane && pane->confirmation()) delete pane->confirmation();
        scroll.reset();
        settle();
        design::AppIcons::setLookup({});
        SettingsFixture::TearDown();
    }
    // The rules are written to the settings before the store is made, so launch() loads them the
    // way a real start would.
    void open(std::vector<WindowRule> rules = {}) {
        auto document = onboarded();
        document.configuration.rules = std::move(rules);
        engine->held = core::engine_link::testing::running({core::engine_link::testing::window(1)});
        writeSettings(document);
        makeStore();
        run(store->launch());
        auto s = services();
        // Captures the fixture rather than a copy of the choice, so a test can change chosen
        // between two clicks.
        s.chooseApplications = [this](bool multiple) {
            EXPECT_FALSE(multiple);
            ++panels;
            return chosen;
        };
        // One screen with id 1, so the display pop-up offers tag 0 for the default and tag 1 for
        // this screen.
        s.screens = [] {
            core::ports::Screen main;
            main.displayID = 1;
            main.localizedName = "Built-in Retina Display";
            return std::vector<core::ports::Screen>{main};
        };
        pane = new RulesPane(*store, s);
        scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        scroll->setWidget(pane);
        scroll->resize(680, 700);
        scroll->show();
        QApplication::setActiveWindow(scroll.get());
        settle();
    }
    const std::vector<WindowRule>& rules() const { return store->settings().configuration.rules; }
    // Asks whether the widget would show along with its window, so the answer does not depend on
    // the window itself being visible.
    static bool shown(const QWidget* w) { return w->isVisibleTo(w->window()); }
    // Null both when no editor is open and when the open editor has lost its rule.
    RuleSection* form() { return pane->editor() ? pane->editor()->form() : nullptr; }
};

// Goes through the empty state, a cancelled choice, a first add and a second add of the same
// application, each step starting from what the one before left.
TEST_F(RulesPaneTest, AddingAnApplicationAppendsAFloatingRuleAndOpensIt) {
    open();
    EXPECT_TRUE(shown(pane->emptyState()));
    EXPECT_FALSE(shown(pane->list()));
    EXPECT_EQ(pane->section()->footer()->text(), "Dialogs and fixed-size windows are excluded automatically.");
    EXPECT_TRUE(shown(pane->section()->footer()));
    EXPECT_EQ(pane->emptyState()->button()->objectName(), "rules.add-first");
    EXPECT_TRUE(controls::findAnchor(pane, "rules.apps"));
    saveToGallery(*scroll, "apps-pane-empty");

    chosen = {};  // cancelled
    pane->emptyState()->button()->click();
    // The panel did open, so the empty list below comes from the cancelled choice.
    EXPECT_EQ(panels, 1);
    EXPECT_TRUE(rules().empty());
    EXPECT_FALSE(pane->editor());

    chosen = {"com.apple.Notes"};
    pane->emptyState()->button()->click();
    settle();
    ASSERT_EQ(rules().size(), 1u);
    // Refers into the store's own list, so it holds as long as no later step changes the rules.
    // The second add is a duplicate and leaves them alone.
    const WindowRule& added = rules()[0];
    EXPECT_TRUE(added.floating);
    // A floating rule carries a width too, ready for when it is tiled.
    EXPECT_EQ(added.preferredWidth, 0.6);
    EXPECT_EQ(pane->selection(), added.id);
    ASSERT_TRUE(pane->editor());
    EXPECT_EQ(pane->editor()->ruleID(), added.id);
    EXPECT_TRUE(shown(pane->list()));
    EXPECT_EQ(pane->section()->footer()->text(),
              "Dialogs and fixed-size windows are excluded automatically. Double-click a rule to change it.");
    auto* row = pane->list()->rowOf(added.id.text())->findChild<RuleRow*>();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->summary()->text(), "Floats");
    // The expected text includes the direction isolates U+2068 and U+2069 around the name.
    EXPECT_EQ(row->name()->text(), QString("\u2068Notes\u2069"));
    EXPECT_FALSE(row->placeholderIcon());
    saveToGallery(*scroll, "apps-pane-added");

    // With the first editor gone, the last check can tell whether the second add opened one.
    delete pane->editor();
    pane->list()->addButton()->click();  // the same application again
    EXPECT_EQ(rules().size(), 1u);
    EXPECT_EQ(store->notice(), "This app already has a rule.");
    EXPECT_FALSE(pane->editor()) << "the existing rule is not opened";
}

TEST_F(RulesPaneTest, AtTheLimitOfRulesAnAddIsRefusedWithTheBanner) {
    std::vector<WindowRule> many;
    // The identifiers all differ, and none is the one added below, so the refusal comes from the
    // limit and not from the duplicate check.
    for (int i = 0; i < 256; ++i) many.push_back(rule("com.example.app" + std::to_string(i)));
    open(many);
    chosen = {"com.apple.Notes"};
    pane->add();
    EXPECT_EQ(rules().size(), 256u);
    EXPECT_TRUE(store->banner());
    // No new id appears in the store after the refusal, so add() stops before it selects or opens
    // anything.
    EXPECT_FALSE(pane->editor());
}

// One section serves every step, since an edit refreshes the form in place. The steps build on
// each other: tiled fields first, then floating, then back and forth to see what is kept.
TEST_F(RulesPaneTest, TheEditorWritesEachChangeAtOnceAndEscapeKeepsThem) {
    WindowRule mail = rule("com.apple.mail", false, 0.5);
    open({mail});
    // Valid until the rules change, because the pane then makes new rows.
    auto* row = pane->list()->rowOf(mail.id.text())->findChild<RuleRow*>();
    EXPECT_TRUE(row->placeholderIcon()) << "not installed: the dashed placeholder";
    EXPECT_EQ(row->name()->text(), QString("\u2068com.apple.mail\u2069"));
    EXPECT_EQ(row->summary()->text(), "50% wide");

    pane->edit(mail.id);
    settle();
    RuleSection* section = form();
    ASSERT_TRUE(section);
    EXPECT_EQ(section->title()->text(), QString("\u2068com.apple.mail\u2069"));
    EXPECT_TRUE(shown(section->workspaceRow()));
    EXPECT_FALSE(shown(section->placementRow()));
    EXPECT_FALSE(section->advancedOpen());
    // The form's controls are elements of the sheet on the desktop.
    std::set<std::string> listed;
    // Gathers the identifiers in a set, so the checks do not depend on the order in which the
    // elements are described.
    for (const auto& element : desktop::describeWindow(pane->editor(), 1, true).elements) listed.insert(element.identifier);
    EXPECT_TRUE(listed.contains("rules.advanced"));
    EXPECT_TRUE(listed.contains("rules.editor.done"));
    saveToGallery(*pane->editor(), "apps-rule-editor-tiled");

    // 625 stands for 0.625, yet 0.65 is what gets stored; the label below must follow the stored
    // value, not the slider's.
    section->size()->setValue(625);
    EXPECT_DOUBLE_EQ(rules()[0].preferredWidth, 0.65);
    EXPECT_EQ(section->sizeText()->text(), "65%");
    section->workspace()->choose(3);
    EXPECT_EQ(rules()[0].workspace, 3);
    // Turning it on starts at index 0, shown as position 1. Nothing lies below that, so the minus
    // button is off.
    section->fixedPosition()->click();
    EXPECT_EQ(rules()[0].index, 0);
    EXPECT_EQ(section->positionText()->text(), "Position 1");
    EXPECT_FALSE(section->positionDown()->isEnabled());
    // One step up stores index 1, shown as position 2.
    section->positionUp()->click();
    EXPECT_EQ(rules()[0].index, 1);
    EXPECT_EQ(section->positionText()->text(), "Position 2");
    // Clicked on and off again, to show that off leaves a stored false behind rather than an unset
    // value.
    section->background()->click();
    section->background()->click();
    EXPECT_EQ(rules()[0].dontFocus, false) << "off is stored as false";
    // Tag 1 is the fixture's single screen, and tag 0 removes the stored display.
    section->display()->choose(1);
    EXPECT_EQ(rules()[0].displayId, 1u);
    section->display()->choose(0);
    EXPECT_FALSE(rules()[0].displayId);

    section->floating()->click();
    EXPECT_TRUE(rules()[0].floating);
    EXPECT_FALSE(shown(section->workspaceRow()));
    EXPECT_TRUE(shown(section->placementRow()));
    EXPECT_EQ(rules()[0].workspace, 3) << "hidden fields keep their values";
    // Tag 2 is the third placement in the presets, counted from 0.
    section->placement()->choose(2);
    EXPECT_EQ(rules()[0].grid, "2:2:0:0:1:2");
    section->advanced()->click();
    section->initialHeight()->click();
    // Nothing moved the height slider, so 0.7 is the height that switching the toggle on gives.
    EXPECT_EQ(rules()[0].heightRatio, 0.7);
    EXPECT_EQ(section->heightText()->text(), "70%");
    saveToGallery(*pane->editor(), "apps-rule-editor-floating");
    // Unlike the workspace, the grid is dropped when the rule becomes tiled, so floating it again
    // starts from the first placement.
    section->floating()->click();
    EXPECT_FALSE(rules()[0].grid) << "a tiled rule has no grid";
    section->floating()->click();
    EXPECT_EQ(section->placement()->selection(), 0) << "App default";

    // Sent straight to the sheet, so the test does not depend on which widget has the focus.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(pane->editor(), &escape);
    // The sheet deletes itself on closing, and that deletion waits for the event loop; after it
    // the pane's guarded pointer is null.
    settle();
    EXPECT_FALSE(pane->editor());
    EXPECT_TRUE(rules()[0].floating) << "closing keeps every change";
    // Fetched again, because the edits replaced the row found at the start.
    auto* updated = pane->list()->rowOf(mail.id.text())->findChild<RuleRow*>();
    EXPECT_EQ(updated->summary()->text(), "Floats") << "no workspace on a floating rule; false opens in front";
}

TEST_F(RulesPaneTest, ABadTitlePatternIsRefusedWithItsMessageAndNeverSent) {
    WindowRule mail = rule("com.apple.mail");
    mail.titleRegex = "^Inbox";
    open({mail});
    pane->edit(mail.id);
    settle();
    RuleSection* section = form();
    // The pattern field sits in the closed group, so the group is opened before the field is used.
    section->advanced()->click();
    settle();
    QLineEdit* field = section->pattern()->field();
    EXPECT_EQ(field->text(), "^Inbox");
    // Lets a second of virtual time pass before counting, so that an update still on its way is
    // not mistaken later for one caused by the bad pattern.
    settle(1s);
    const auto sent = engine->count("configure");

    // The bracket is not closed, so the text is no valid regular expression.
    field->setText("Inbox [unclosed");
    section->pattern()->apply()->click();
    // Waits as long as before, giving a wrongly sent update time to show up in the count.
    settle(1s);
    EXPECT_EQ(rules()[0].titleRegex, "^Inbox");
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->message, "A window rule contains an invalid app identifier or size.");
    EXPECT_EQ(engine->count("configure"), sent) << "nothing reaches the engine";
    EXPECT_EQ(field->text(), "Inbox [unclosed") << "the user can correct it";

    // Typed but not applied: closing and opening the group shows the stored one.
    section->advanced()->click();
    section->advanced()->click();
    settle();
    EXPECT_EQ(field->text(), "^Inbox");

    field->setText("");
    section->pattern()->apply()->click();
    EXPECT_FALSE(rules()[0].titleRegex) << "empty: every window again";
    // Two blanks are not the same as an empty field: the text is not trimmed, and the rule keeps a
    // pattern.
    field->setText("  ");
    section->pattern()->apply()->click();
    EXPECT_EQ(rules()[0].titleRegex, "  ") << "kept as typed";
}

// Notes is known to the icon lookup and Mail is not, which covers both ways the question can name
// an application.
TEST_F(RulesPaneTest, RemovalAsksFirstAndAStaleSelectionAsksNothing) {
    WindowRule notes = rule("com.apple.Notes", true, 0.6);
    WindowRule mail = rule("com.apple.mail");
    open({notes, mail});
    pane->askToRemove(notes.id);
    ASSERT_TRUE(pane->confirmation());
    EXPECT_EQ(pane->confirmation()->windowTitle(), "Remove the rule for Notes?");
    EXPECT_EQ(pane->confirmation()->confirmButton()->text(), "Remove rule");
    pane->confirmation()->cancelButton()->click();
    // Lets the dismissed sheet be deleted, so the next question starts with none open.
    settle();
    EXPECT_EQ(rules().size(), 2u);

    pane->askToRemove(mail.id);
    // Without a known name the identifier takes its place in the title.
    EXPECT_EQ(pane->confirmation()->windowTitle(), "Remove the rule for com.apple.mail?");
    pane->confirmation()->cancelButton()->click();
    settle();

    // Select Notes, remove Mail: the selection stays; remove Notes: it goes.
    pane->select(notes.id);
    // Called directly, which skips the question; askToRemove() leads here once the user confirms.
    pane->remove(mail.id);
    EXPECT_EQ(pane->selection(), notes.id);
    EXPECT_EQ(rules().size(), 1u);
    // A fresh random id belongs to no rule, like that of a rule removed meanwhile.
    pane->askToRemove(core::ids::Uuid::random());
    EXPECT_FALSE(pane->confirmation()) << "no rule has the id: nothing to confirm";
    pane->askToRemove(notes.id);
    // The confirmed removal takes the selected rule, so the selection is cleared and the pane
    // falls back to the empty state.
    pane->confirmation()->confirmButton()->click();
    settle();
    EXPECT_TRUE(rules().empty());
    EXPECT_FALSE(pane->selection());
    EXPECT_TRUE(shown(pane->emptyState()));
}

TEST_F(RulesPaneTest, DraggingReordersTheStoredRulesAndASheetOutlivesItsRule) {
    WindowRule a = rule("com.example.a"), b = rule("com.example.b"), c = rule("com.example.c");
    open({a, b, c});
    // Takes the third row to the front: a, b, c becomes c, a, b. The store and the list are both
    // checked, as one could change without the other.
    pane->move({2}, 0);
    ASSERT_EQ(rules().size(), 3u);
    EXPECT_EQ(rules()[0].id, c.id);
    EXPECT_EQ(pane->list()->ids(), (std::vector<std::string>{c.id.text(), a.id.text(), b.id.text()}));
    saveToGallery(*scroll, "apps-pane-list");

    pane->edit(b.id);
    settle();
    ASSERT_TRUE(form());
    // After the move b is last, so pop_back() removes exactly the rule that the open editor shows,
    // and does so behind the pane's back.
    core::store::editConfiguration(*store, [&](AppConfiguration& config) { config.rules.pop_back(); });
    settle();
    EXPECT_FALSE(form()) << "the rule went elsewhere: no form";
    // The sheet itself stays until the user closes it; what disappears is its form.
    ASSERT_TRUE(pane->editor());
    saveToGallery(*pane->editor(), "apps-rule-editor-gone");
    pane->editor()->done()->click();
    settle();
    EXPECT_FALSE(pane->editor());
}

TEST_F(RulesPaneTest, ASystemLanguageChangeRedrawsThePaneInTheNewLanguageKeepingTheSelection) {
    korvix::testing::ScratchFolder resources;
    std::filesystem::create_directories(resources / "fr.lproj");
    // Translates four texts; a text not listed here is not expected in French below.
    korvix::testing::put_file(resources / "fr.lproj/Localizable.json",
                              R"({"Apps with their own rules": "Apps avec leurs propres règles",
                                  "Remove rule": "Supprimer la règle",
                                  "Every app starts in the strip": "Chaque app commence dans la bande",
                                  "Double-click a rule to change it.": "Double-cliquez sur une règle."})");
    // The localizer reads this list through a reference, so assigning to it later changes the
    // language without setting the environment again.
    std::vector<std::string> preferred{"en"};
    Localizer::shared().setEnvironment({nullptr, [&preferred] { return preferred; }, resources.path()});
    // Restores the shared localizer even when a check leaves the test early. Declared after the
    // folder and the list, it is destroyed before them, so the localizer lets go of the reference
    // in time.
    struct English {
        ~English() { Localizer::shared().setEnvironment({}); }
    } english;
    const WindowRule notes = rule("com.apple.Notes", true, 0.6);
    open({notes});
    pane->select(notes.id);
    EXPECT_EQ(pane->section()->header()->text(), "Apps with their own rules");

    // macOS's language changes under the running application.
    preferred = {"fr"};
    // Changing the list alone redraws nothing; this notification does. The rebuild is queued, so
    // settle() has to run before the texts are read.
    notifications->post(core::store::SystemNotification::currentLocaleChanged);
    settle();
    // Reads section() again rather than keeping a pointer, because the rebuild made a new one.
    EXPECT_EQ(pane->section()->header()->text(), "Apps avec leurs propres règles");
    EXPECT_EQ(pane->list()->removeButton()->accessibleName(), "Supprimer la règle");
    // Compares the ending alone, since the footer's first sentence has no translation in the file
    // above.
    EXPECT_TRUE(pane->section()->footer()->text().endsWith("Double-cliquez sur une règle."));
    EXPECT_TRUE(controls::findAnchor(pane, "rules.apps"));
    // The new list starts empty, so finding the rule in it shows that the rebuild filled it again
    // although the rules had not changed.
    EXPECT_EQ(pane->list()->ids(), std::vector<std::string>{notes.id.text()});
    EXPECT_EQ(pane->selection(), notes.id);
}

}  // namespace
}  // namespace korvix_ui::rules_pane
