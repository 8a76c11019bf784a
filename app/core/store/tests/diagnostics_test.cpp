// The diagnostics report of this Mac: what it says, copying it to the
// pasteboard and saving it to a file the user chooses.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/identity/main_bundle.h"
#include "app/core/identity/tests/installed_bundle.h"
#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::store::testing {
namespace {

namespace fs = std::filesystem;

// Adds every string to a list instead of replacing the last one. A caller that does not clear
// first leaves two entries behind, and the copy test counts on seeing that.
class RecordingPasteboard final : public ports::PasteboardPort {
public:
    std::vector<std::pair<std::string, std::string>> contents;  // (type, text)
    std::int64_t changeCount = 0;
    std::int64_t clearContents() override {
        contents.clear();
        // Only clearing raises the count, so it tells how often the pasteboard was cleared, not
        // how many strings were put on it.
        return ++changeCount;
    }
    bool setString(std::string_view text, std::string_view type) override {
        contents.emplace_back(std::string(type), std::string(text));
        return true;
    }
    std::optional<std::string> stringForType(std::string_view) override { return std::nullopt; }
};

// A file that cannot be opened gives an empty string, not an error, so a comparison with a real
// report then fails.
std::string diagnosticsFileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Diagnostics : StoreFixture {
    RecordingPasteboard pasteboard;
    ports::OsVersion os{15, 0, 0};
    std::vector<SavePanelRequest> panels;
    // What the user picks in the save panel; none cancels it.
    std::function<std::optional<fs::path>()> choose = [] { return std::optional<fs::path>(); };

    // The two functions read the fixture when they are called, so a test can change os or choose
    // after the store was made. The pasteboard is a pointer set here, and a test without one needs
    // another environment and a new store.
    AppEnvironment diagnosticsEnvironment() {
        AppEnvironment e = environment();
        e.pasteboard = &pasteboard;
        e.operatingSystemVersion = [this] { return os; };
        e.chooseSaveFile = [this](const SavePanelRequest& request) {
            // The request is noted before the choice is made, so a cancelled panel counts too.
            panels.push_back(request);
            return choose();
        };
        return e;
    }
    void makeDiagnosticsStore() { store = AppStore::make(folder, diagnosticsEnvironment()); }
};

TEST_F(Diagnostics, TheReportDescribesTheApplicationAsItIsNow) {
    settings::PersistedSettings document = onboarded();
    document.configuration.axis = settings::LayoutAxis::vertical;
    // Display 1 gets the other axis on purpose, so a report that picked a display's axis over the
    // global one would say horizontal.
    document.configuration.displayAxes["1"] = settings::LayoutAxis::horizontal;
    writeSettings(document);
    // Two screens while the engine holds no state: the display count comes from the screens, not
    // from the engine.
    screens = {{1512, 982}, {2560, 1440}};
    trusted = false;
    makeDiagnosticsStore();

    auto report = store->diagnosticsReport();
    EXPECT_EQ(report.version, AppStore::currentVersion());
    EXPECT_EQ(report.macOS, "15.0.0");
    EXPECT_FALSE(report.accessibilityGranted);
    EXPECT_FALSE(report.engineRunning) << "no state held";
    EXPECT_EQ(report.managedWindowCount, 0);
    EXPECT_EQ(report.displayCount, 2);
    EXPECT_EQ(report.axis, "vertical") << "the global axis, whatever a display says";

    auto floating = engine_link::testing::window(3);
    floating.floating = true;
    engine->held = engine_link::testing::running(
        {engine_link::testing::window(1), engine_link::testing::window(2), floating});
    // Permission has to be there before the launch, because a launch without it does not start the
    // engine.
    trusted = true;
    run(store->launch());
    ASSERT_TRUE(store->live().running());
    // A report is a value taken at one moment, so it must be asked for again to show the running
    // engine. Of windows 1, 2 and 3 the last is floating, which leaves two.
    report = store->diagnosticsReport();
    EXPECT_TRUE(report.accessibilityGranted);
    EXPECT_TRUE(report.engineRunning);
    EXPECT_EQ(report.managedWindowCount, 2) << "floating windows are not counted";

    feedback::DiagnosticsReport sample{"9.9.9", "14.5.0", true, false, 7, 1, "horizontal"};
    // A sample set on the store stands in for the whole report, live values included: it says 7
    // windows while the engine has 2 managed ones.
    store->sampleDiagnostics = sample;
    EXPECT_EQ(store->diagnosticsReport(), sample);
}

TEST_F(Diagnostics, CopyingPutsOnlyTheLatestReportOnThePasteboardAndSaysSo) {
    makeDiagnosticsStore();
    store->copyDiagnostics();
    // A second screen between the two copies makes them differ, so the display count of 2 found
    // below proves that the later report is the one kept.
    screens.push_back({800, 600});
    store->copyDiagnostics();
    ASSERT_EQ(pasteboard.contents.size(), 1u) << "the pasteboard is cleared first";
    EXPECT_EQ(pasteboard.changeCount, 2);
    EXPECT_EQ(pasteboard.contents[0].first, ports::pasteboard_type::string);
    // Nothing has changed since the last copy, so a report taken now has to give the same text.
    EXPECT_EQ(pasteboard.contents[0].second, store->diagnosticsReport().json());
    EXPECT_NE(pasteboard.contents[0].second.find("\"displayCount\": 2"), std::string::npos)
        << pasteboard.contents[0].second;
    EXPECT_EQ(store->notice(), "Diagnostics copied.");

    // Without a pasteboard nothing is copied, and the notice still shows.
    AppEnvironment e = diagnosticsEnvironment();
    e.pasteboard = nullptr;
    store = AppStore::make(folder, e);
    store->copyDiagnostics();
    EXPECT_EQ(store->notice(), "Diagnostics copied.");
}

TEST_F(Diagnostics, ExportingWritesTheChosenFileAndReportsAWriteThatFails) {
    makeDiagnosticsStore();
    // Cancelled: nothing written, nothing said.
    store->exportDiagnostics();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].allowedContentTypes, std::vector<std::string>{"public.json"});
    EXPECT_EQ(panels[0].proposedName, "Korvix-diagnostics.json");
    EXPECT_FALSE(store->banner());

    // The report is taken once the user confirmed; a file there is replaced whole.
    const fs::path chosen = scratch.path() / "Korvix-diagnostics.json";
    // The old content is made long so that a report written over its start would leave a tail of x
    // behind, which both the comparison and the decoding would notice.
    std::ofstream(chosen) << std::string(5000, 'x');
    // Adds a screen while the panel is open. The display count of 2 read back from the file is
    // only possible if the report is made after the panel returns, not before it is shown.
    choose = [&] {
        screens.push_back({800, 600});
        return std::optional<fs::path>(chosen);
    };
    store->exportDiagnostics();
    EXPECT_EQ(diagnosticsFileText(chosen), store->diagnosticsReport().json());
    auto decoded = feedback::DiagnosticsReport::decode(diagnosticsFileText(chosen));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->displayCount, 2);
    EXPECT_FALSE(store->banner());

    // A folder that is not there, or a folder in the file's place: an error
    // banner, and what was there is left as it was.
    const fs::path folderInTheWay = scratch.path() / "taken";
    // The folder is given something inside so that the last checks can tell whether a failed
    // export removed or emptied it.
    fs::create_directories(folderInTheWay / "inside");
    for (const fs::path& target : {scratch.path() / "missing" / "d.json", folderInTheWay}) {
        // Clears the banner of the round before, so the one checked below belongs to this target.
        store->dismissBanner();
        choose = [target] { return std::optional<fs::path>(target); };
        store->exportDiagnostics();
        ASSERT_TRUE(store->banner()) << target;
        EXPECT_EQ(store->banner()->severity, engine_link::StatusBanner::Severity::error);
        EXPECT_FALSE(store->banner()->message.empty());
    }
    // The export does not create the parent folder of the chosen file, even for a moment that
    // leaves a trace.
    EXPECT_FALSE(fs::exists(scratch.path() / "missing"));
    EXPECT_TRUE(fs::is_directory(folderInTheWay / "inside"));
    // One cancelled export, one that worked and two that failed make four.
    EXPECT_EQ(panels.size(), 4u) << "one panel for each export, none shown again after a failure";
}

// Takes any JSON value, not just text, so that a test can also store a number under the key.
korvix::json::Value infoWithSupport(korvix::json::Value address) {
    korvix::json::Object info;
    info.set("KorvixSupportEmail", std::move(address));
    return korvix::json::Value(std::move(info));
}

TEST_F(Diagnostics, FeedbackGoesToTheSupportAddressOfThisBuild) {
    struct Case {
        korvix::json::Value info;
        std::string address;
    };
    // An address is trimmed before use. One that is blank, not text, or absent because there is no
    // information at all falls back to the default address.
    const Case cases[] = {
        {infoWithSupport(korvix::json::Value("  help@example.org \n")), "help@example.org"},
        {infoWithSupport(korvix::json::Value("   ")), "support@korvix.app"},
        {infoWithSupport(korvix::json::Value(42)), "support@korvix.app"},
        {korvix::json::Value(), "support@korvix.app"},
    };
    for (const Case& c : cases) {
        const auto bundle = identity::testing::InstalledBundle::withInfo(c.info);
        EXPECT_EQ(AppStore::supportEmail(), c.address);
    }
}

TEST_F(Diagnostics, SendingFeedbackOpensAReadyMessage) {
    writeSettings(onboarded());
    makeDiagnosticsStore();
    feedback::FeedbackDraft draft;
    draft.kind = feedback::FeedbackKind::idea;
    // Covers the trimming and the escaping together. The outer spaces go, and the ampersand
    // becomes %26 and the question mark %3F; a bare ampersand would end the body field of the
    // mailto link.
    draft.message = "  Tabs & stacks?  ";
    draft.includeDiagnostics = false;
    EXPECT_TRUE(store->sendFeedback(draft).emailOpened());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with("mailto:support@korvix.app?subject=Korvix%20feedback%3A%20Idea&body=Tabs%20%26%20stacks%3F"))
        << opened[0];
    EXPECT_EQ(opened[0].find("--"), std::string::npos) << "no report without diagnostics";

    draft.includeDiagnostics = true;
    store->sendFeedback(draft);
    ASSERT_EQ(opened.size(), 2u);
    // The searched text is two line breaks, two hyphens and one more line break in their escaped
    // form. The check above looks for the same hyphens to show that no report is there.
    EXPECT_NE(opened[1].find("%0A%0A--%0A"), std::string::npos) << "the report follows its separator";

    // A recipient that cannot take mail: nothing is opened, and the form is told why.
    const auto bundle =
        identity::testing::InstalledBundle::withInfo(infoWithSupport(korvix::json::Value("no-at-sign")));
    // The configured address has no at sign. It is not replaced by the default as a blank one
    // would be; sending fails with a reason the form can show, and the count of opened links stays
    // at 2.
    EXPECT_EQ(store->sendFeedback(draft),
              feedback::FeedbackResult::failed("This build has no support address to write to."));
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
}  // namespace korvix_app::store::testing
