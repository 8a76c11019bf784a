// Every pane of the settings window, every sheet, every onboarding page and
// the menu-bar panel, light and dark, left to right and right to left: no
// control with an ideal size is drawn narrower than its content (no pop-up
// showing "Alwa…", no clipped row title). Each view is saved to the gallery
// as it is checked, under "whole-".

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <array>
#include <memory>
#include <string>

#include "app/core/defaults/user_defaults.h"
#include "app/core/engine_link/tests/state_builder.h"
#include "app/core/profiles/confirmation_content.h"
#include "app/core/settings_index/settings_section_id.h"
#include "app/ui/controls/disclosure_button.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/feedback/feedback_sheet.h"
#include "app/ui/language/language_direction.h"
#include "app/ui/onboarding/onboarding_window.h"
#include "app/ui/panel/menu_popover_view.h"
#include "app/ui/panes/tests/settings_fixture.h"
#include "app/ui/profiles/desk_capture_sheet.h"
#include "app/ui/profiles/profile_editor_sheet.h"
#include "app/ui/profiles/profile_parts.h"
#include "app/ui/rules_pane/rule_editor_sheet.h"
#include "app/ui/settings/settings_sheets.h"
#include "app/ui/settings/settings_shell.h"
#include "app/ui/settings/settings_window.h"
#include "app/ui/sheets/confirmation_sheet.h"
#include "app/ui/tests/cut_short.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/tutorial/practice_sheet.h"

namespace korvix_ui {
namespace {

namespace core = korvix_app;
using core::engine_link::testing::display;
using core::engine_link::testing::running;
using core::engine_link::testing::window;
using core::settings_index::SettingsSectionID;
using Step = core::onboarding::OnboardingStep;

// One language of each direction; Arabic also has the longest names of some choices.
constexpr std::array<const char*, 2> languages{"en", "ar"};

// Fills a store with data, then sends each view through expectWhole, which opens its groups,
// measures it in both looks and saves pictures. The tests change the language through the store,
// while `direction`, built on that store, lives beside it and has to be released before it.
struct WholeControls : panes::testing::SettingsFixture {
    std::unique_ptr<language::LanguageDirection> direction;

    // The lookup is set for the whole class, not for one object, so TearDown has to clear it. Any
    // identifier other than Mail's is answered with "Safari", even one that belongs to no
    // application.
    void SetUp() override {
        design::AppIcons::setLookup([](const std::string& id) {
            design::AppIcons::Entry entry;
            entry.name = id == "com.apple.mail" ? "Mail" : "Safari";
            return entry;
        });
    }
    void TearDown() override {
        // This object was built from the store, so it goes first, while the base fixture has not
        // yet been torn down.
        direction.reset();
        settle();
        design::AppIcons::setLookup({});
        SettingsFixture::TearDown();
    }

    // A running desktop of fifteen windows on two displays, a floating and a
    // tiled rule, and a profile with its own Dock and desk.
    void startWithEverything() {
        std::vector<core::engine_link::EngineState::ManagedWindow> windows;
        // Odd numbers become Mail and even ones Safari, which makes eight windows of the one and
        // seven of the other.
        for (int id = 1; id <= 15; ++id)
            windows.push_back(id % 2 ? window(id, "Mail", "com.apple.mail", id == 1) : window(id, "Safari", "com.apple.Safari"));
        auto state = running(windows);
        state.displays = {display(1, true, 5), display(2)};
        launchRunning(state);
        direction = std::make_unique<language::LanguageDirection>(*store);
        store->updateSettings([](core::settings::PersistedSettings& s) {
            auto& configuration = s.configuration;
            configuration.trackpadGestures = true;
            configuration.rules = {floatingRule(), tiledRule()};
            // The profile is made from the configuration only after the gestures and both rules
            // are in it, so it starts from the same filled configuration as the settings.
            auto profile = core::settings::LayoutProfile::make(core::ids::Uuid::random(), "Work", configuration);
            profile.dock = core::dock::ProfileDock{{"com.apple.mail", "com.apple.Safari"}, 48, true, true};
            core::desks::WorkDesk desk;
            desk.displays = {{{core::desks::DeskColumn{core::desks::DeskLayout::single, std::nullopt,
                                                       {{"com.apple.mail", "Mail", std::nullopt}}}}}};
            desk.launch = {"com.apple.mail"};
            profile.desk = desk;
            s.profiles = {profile};
        });
        settle();
    }
    // Each call draws a new random identifier. tiledRule starts from this rule and so keeps the
    // preferred width of 0.5, but has an identifier of its own, by which the rule editor can be
    // opened on either.
    static core::settings::WindowRule floatingRule() {
        core::settings::WindowRule rule;
        rule.id = core::ids::Uuid::random();
        rule.bundleIdentifier = "com.apple.mail";
        rule.floating = true;
        rule.preferredWidth = 0.5;
        return rule;
    }
    static core::settings::WindowRule tiledRule() {
        core::settings::WindowRule rule = floatingRule();
        rule.bundleIdentifier = "com.apple.Safari";
        rule.floating = false;
        return rule;
    }
    // Needs startWithEverything to have run: front() on an empty list is undefined.
    const core::settings::LayoutProfile& profile() const { return store->settings().profiles.front(); }

    panes::SettingsServices services() {
        auto s = SettingsFixture::services();
        // Replaces the fixture's screens with a single fixed one that has a long name, so the
        // choices that list screens are measured with a wide entry.
        s.screens = [] {
            core::ports::Screen main;
            main.displayID = 1;
            main.localizedName = "Built-in Retina Display";
            return std::vector<core::ports::Screen>{main};
        };
        return s;
    }

    // Opens every group that opens (advanced settings, a display's rows, ...),
    // those inside others too.
    void openEveryGroup(QWidget& view) {
        // A group inside another can be clicked only once the outer one shows it. With one level
        // of nesting, the first round opens the outer group, the second at the latest the inner
        // one, and a round that opens nothing ends the search. The limit of four also stops the
        // loop if a button never stays checked.
        for (int round = 0; round < 4; ++round) {
            bool opened = false;
            // The classes have no meta-object of their own: findChildren would take every button.
            for (auto* button : view.findChildren<QAbstractButton*>()) {
                const bool opens = dynamic_cast<controls::DisclosureButton*>(button) ||
                                   dynamic_cast<profiles::SectionHeader*>(button);
                // Only unchecked buttons are clicked, because a click on an open group would close
                // it again.
                if (opens && button->isVisibleTo(&view) && !button->isChecked()) {
                    button->click();
                    opened = true;
                }
            }
            // Rows that the clicks revealed must be laid out before the next round looks for
            // visible buttons.
            settle();
            if (!opened) return;
        }
    }

    // Checks the view as shown now, every group open, in the light and the
    // dark look, and saves its pictures as "whole-<name>-<language>".
    void expectWhole(QWidget& view, const std::string& name, const std::string& language) {
        openEveryGroup(view);
        const std::string shown = name + "-" + language;
        for (bool dark : {false, true}) {
            theme::SystemLookCenter::instance().apply({.dark = dark});
            // Widths are read only after the new look has reached the widgets and their layouts.
            settle();
            // ADD_FAILURE does not end the test, so one run names the cut controls of every view
            // it gets to, in both looks.
            for (const std::string& cut : testing::controlsCutShort(view))
                ADD_FAILURE() << shown << (dark ? " (dark): " : " (light): ") << cut;
        }
        theme::SystemLookCenter::instance().apply({});
        // saveToGallery turns the slash into a dash and goes through both looks itself:
        // "whole/panel-en" ends up as "whole-panel-en-light.png" and "whole-panel-en-dark.png".
        testing::saveToGallery(view, "whole/" + shown);
    }
    // A sheet on its own, at the size it takes.
    void expectWholeSheet(QWidget* sheet, const std::string& name, const std::string& language) {
        // Takes ownership, so callers can pass a sheet straight from `new`; it is deleted when
        // this check ends, before the next sheet is built.
        std::unique_ptr<QWidget> owned(sheet);
        sheet->show();
        settle();
        // The first settle lets the layouts work out their size hints, adjustSize takes the
        // resulting size, and the second settle passes it on to the children before anything is
        // measured.
        sheet->adjustSize();
        settle();
        expectWhole(*sheet, name, language);
    }
};

TEST_F(WholeControls, EveryPaneOfTheSettingsWindow) {
    startWithEverything();
    for (const std::string language : languages) {
        store->setLanguage(language);
        for (SettingsSectionID section : core::coding::allCases<SettingsSectionID>()) {
            const std::string name = "settings-" + std::string(core::coding::rawValue(section));
            SCOPED_TRACE(name + " " + language);
            // The section is selected before the shell is built, so each new shell starts out with
            // that section as the store's choice.
            store->setSelectedSection(section);
            settings::SettingsShell shell(*store, services());
            // Uses the settings window's own content size, since a roomier shell could hide a
            // control that is cut in the real window.
            shell.resize(settings::SettingsWindow::contentSize);
            shell.show();
            settle();
            ASSERT_NE(shell.pane(), nullptr);
            expectWhole(shell, name, language);
            // The whole pane, as far down as it goes.
            testing::saveToGallery(*shell.pane(), "whole/" + name + "-pane-" + language);
        }
    }
}

TEST_F(WholeControls, EverySheet) {
    startWithEverything();
    for (const std::string language : languages) {
        SCOPED_TRACE(language);
        store->setLanguage(language);
        settle();
        // Follows the order set in startWithEverything: index 0 is the floating rule, index 1 the
        // tiled one.
        const auto& rules = store->settings().configuration.rules;
        expectWholeSheet(new rules_pane::RuleEditorSheet(*store, rules[0].id, services().screens), "rule-floating", language);
        expectWholeSheet(new rules_pane::RuleEditorSheet(*store, rules[1].id, services().screens), "rule-tiled", language);
        expectWholeSheet(new profiles::ProfileEditorSheet(*store, profile().id, services(), nullptr), "profile-editor",
                         language);
        store->beginDeskCapture(profile().id);
        settle();
        // The sheet below dereferences the capture, so the test stops here if beginning it left
        // none in the store.
        ASSERT_TRUE(store->deskCapture());
        expectWholeSheet(new profiles::DeskCaptureSheet(*store, *store->deskCapture(), nullptr), "desk-capture", language);
        // Ends this capture so that the next language begins one of its own.
        store->cancelDeskCapture();
        core::profiles::DeskConfirmationRequest opening;
        opening.profileName = "Work";
        // The plan is filled in by hand, with entries to launch, to quit and not installed, so the
        // sheet has content of each kind without a desk being opened.
        opening.plan.launch = {"com.apple.mail", "com.apple.Safari"};
        opening.plan.quit = {"com.apple.Safari"};
        opening.plan.notInstalled = {"com.example.Missing"};
        expectWholeSheet(new sheets::ConfirmationSheet(core::profiles::deskConfirmationContent(opening), {}, {}),
                         "confirmation-desk", language);
        expectWholeSheet(new settings::ImportSheet(*store, profile(), nullptr), "import", language);
        expectWholeSheet(new settings::WhatsNewSheet(*store, nullptr), "whats-new", language);
        expectWholeSheet(new tutorial::PracticeSheet(*store, nullptr), "practice", language);
        expectWholeSheet(new feedback::FeedbackSheet(*store, [] {}), "feedback", language);
    }
}

TEST_F(WholeControls, EveryOnboardingPage) {
    for (const std::string language : languages) {
        SCOPED_TRACE(language);
        // A first launch on a laptop beside an external display, edge tiling in the way.
        core::settings::PersistedSettings document;
        document.onboarded = false;
        document.language = language;
        // Each language starts from a folder of its own, "en" and then "ar", chosen before the
        // settings are written and the store is made.
        folder = scratch.path() / language;
        writeSettings(document);
        makeStore();
        direction = std::make_unique<language::LanguageDirection>(*store);
        onboarding::OnboardingView::Services services;
        services.screens = [] {
            return std::vector<core::onboarding::ConnectedScreen>{{5, false}, {1, true}};
        };
        onboarding::OnboardingWindow window(*store, services, [] {});
        window.show();
        settle(core::runtime::seconds(1));
        for (Step step : core::onboarding::allOnboardingSteps) {
            // Works on a copy of the flow and stores it back after each advance, until the store
            // stands at the wanted step. The loop ends only on a match, so allOnboardingSteps must
            // list the steps in the order in which advance reaches them.
            while (store->onboarding().step() != step) {
                auto flow = store->onboarding();
                flow.advance(true, false);
                store->setOnboarding(flow);
            }
            // The enable page is measured with an error reported, as the message needs room too.
            if (step == Step::enable) store->reportRecoverable("Korvix could not start its engine.");
            // A second of virtual time lets the animations on the shared clock move on before the
            // page is measured.
            settle(core::runtime::seconds(1));
            expectWhole(window, "onboarding-" + std::to_string(int(step)), language);
        }
        window.close();
        settle();
        // Released before the store it was built on. The store is then shut down and let go, so
        // the next language can make its own, and TearDown finds nothing left in `direction`.
        direction.reset();
        run(store->shutdown());
        store.reset();
    }
}

TEST_F(WholeControls, TheMenuBarPanel) {
    startWithEverything();
    // Stands outside the loop because the services hold a pointer to it, which must stay valid as
    // long as each view; both languages therefore share its values.
    core::defaults::MemoryUserDefaults defaults;
    for (const std::string language : languages) {
        SCOPED_TRACE(language);
        store->setLanguage(language);
        panel::MenuPopoverView::Services services;
        services.defaults = &defaults;
        services.screenName = [](std::int64_t) { return std::optional<std::string>("Studio Display"); };
        services.statusScreenHeight = [] { return std::optional<double>(982); };
        // Built anew after the language is set, so no panel is carried over from one language to
        // the next.
        panel::MenuPopoverView view(store, std::move(services));
        view.show();
        settle();
        expectWhole(view, "panel", language);
    }
}

}  // namespace
}  // namespace korvix_ui
