// Window titles through Accessibility: one window-list request per running
// application of the wanted bundles, and every failure just leaves titles out.

#include <gmock/gmock.h>

#include "app/core/window_titles/window_titles.h"

namespace korvix_app::window_titles {
namespace {

using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::Pair;
using Window = engine_link::EngineState::ManagedWindow;

// One row is one accessibility element. The pid and the element number identify it together,
// because element numbers repeat between applications: 10 and 11 both have an element 1. The two
// flags break the number read and the title read separately, so a test can stop the reader at
// either step.
struct FakeWindow {
    ports::Pid pid;
    std::uint64_t element;
    std::uint32_t number;
    std::string title;
    bool numberFails = false;
    bool titleFails = false;
};

// Plays both ports at once, so a test passes the same object twice to WindowTitles. Besides
// answering, it records what was asked, which lets a test prove that a request was never made and
// not only that a title is absent from the result.
class FakeSystem final : public ports::AccessibilityPort, public ports::WorkspacePort {
public:
    bool trusted = true;
    bool lookup = true;
    int lookups = 0;
    std::vector<ports::RunningApplication> apps;
    std::vector<FakeWindow> windows;
    // Pids in the order their window lists were asked for. A pid listed in failingLists is
    // recorded too, since the entry is added before the failure is decided.
    std::vector<ports::Pid> listRequests;
    std::vector<ports::Pid> failingLists;
    int titleReads = 0;

    bool isProcessTrusted() override { return trusted; }
    bool isProcessTrustedWithOptions(bool) override { return trusted; }
    // Element 0 stands for the application itself. The rows number their windows from 1, so an
    // application element can't be mistaken for one of them.
    ports::AxElement createApplication(ports::Pid pid) override { return {pid, 0}; }
    ports::AxError setMessagingTimeout(const ports::AxElement&, float seconds) override {
        // Checked inside the fake, so every test that gets as far as asking an application also
        // checks the timeout.
        EXPECT_FLOAT_EQ(seconds, 0.25f);
        return 0;
    }
    ports::AxCopyResult copyAttributeValue(const ports::AxElement& e, std::string_view attribute) override {
        // Any attribute other than the window list falls through to the title answer below and is
        // counted as a title read.
        if (attribute == ports::ax_attribute::windows) {
            listRequests.push_back(e.pid);
            if (std::find(failingLists.begin(), failingLists.end(), e.pid) != failingLists.end())
                return {ports::ax_error::cannotComplete, {}};
            std::vector<ports::AxElement> out;
            for (const auto& w : windows)
                if (w.pid == e.pid) out.push_back({w.pid, w.element});
            return {0, out};
        }
        // Counted before the element is looked up, so a read that fails counts as well. Window 106
        // relies on this in the first test.
        ++titleReads;
        for (const auto& w : windows)
            if (w.pid == e.pid && w.element == e.element)
                return w.titleFails ? ports::AxCopyResult{ports::ax_error::cannotComplete, {}}
                                    : ports::AxCopyResult{0, w.title};
        return {ports::ax_error::invalidElement, {}};
    }
    bool windowNumberLookupAvailable() override {
        // Counts the calls whatever the answer is, which is how the second test shows that the
        // question is put once per reader.
        ++lookups;
        return lookup;
    }
    ports::AxWindowNumber windowNumber(const ports::AxElement& e) override {
        for (const auto& w : windows)
            if (w.pid == e.pid && w.element == e.element)
                return w.numberFails ? ports::AxWindowNumber{ports::ax_error::failure, 0}
                                     : ports::AxWindowNumber{0, w.number};
        return {ports::ax_error::invalidElement, 0};
    }
    void postAnnouncement(std::string_view, std::int32_t) override {}

    bool openURL(std::string_view) override { return true; }
    void activateFileViewerSelecting(const std::vector<std::string>&) override {}
    std::vector<ports::RunningApplication> runningApplications() override { return apps; }
    std::optional<ports::RunningApplication> runningApplication(ports::Pid) override { return std::nullopt; }
    // Returns every match and not just the first, so one bundle can lead to two applications, as
    // com.example.Editor does with pids 10 and 11.
    std::vector<ports::RunningApplication> runningApplicationsWithBundleIdentifier(std::string_view id) override {
        std::vector<ports::RunningApplication> out;
        for (const auto& a : apps)
            if (a.bundleIdentifier == id) out.push_back(a);
        return out;
    }
    std::optional<std::string> urlForApplication(std::string_view) override { return std::nullopt; }
    ports::OpenApplicationResult openApplication(std::string_view, bool) override { return {}; }
    bool terminate(ports::Pid) override { return false; }
    ports::DisplayOptions displayOptions() override { return {}; }
    bool isVoiceOverEnabled() override { return false; }
    std::optional<std::string> applicationName(std::string_view) override { return std::nullopt; }
    std::optional<ports::ApplicationIcon> applicationIcon(std::string_view) override { return std::nullopt; }
    std::optional<std::string> bundleIdentifier(std::string_view) override { return std::nullopt; }
};

// Sets just the id and the bundle, the two fields readTitles takes from a managed window.
Window managed(std::int64_t id, std::string bundle) {
    Window w;
    w.id = id;
    w.bundleId = std::move(bundle);
    return w;
}

// Runs one request in which each window stops at a different step, then checks both the titles and
// the number of questions asked. A window that is dropped early must cost no later call.
TEST(WindowTitles, ReadsWantedTitlesOncePerApplicationAndLeavesOutWhatCannotBeRead) {
    FakeSystem system;
    ports::RunningApplication editorOne{10, "com.example.Editor"}, editorTwo{11, "com.example.Editor"},
        notes{12, "com.example.Notes"};
    system.apps = {editorOne, editorTwo, notes};
    system.windows = {
        {10, 1, 101, "Report"},
        {10, 2, 102, ""},             // an empty title has no entry
        {11, 1, 103, "Second copy"},  // two applications with one bundle: both are searched
        {11, 2, 104, "Not managed"},  // not wanted: its title is never read
        {12, 1, 105, "Shopping", true},
        {12, 2, 106, "Unreadable", false, true},
    };
    WindowTitles titles(system, system);
    // 107 is wanted but no element carries that number, and the bundle of 108 has no running
    // application. 105 has an element, but its number can't be read, so it can't be matched to the
    // wanted id.
    auto read = titles.readTitles({managed(101, "com.example.Editor"), managed(102, "com.example.Editor"),
                                   managed(103, "com.example.Editor"), managed(105, "com.example.Notes"),
                                   managed(106, "com.example.Notes"), managed(107, "com.example.Notes"),
                                   managed(108, "com.example.Gone")});
    EXPECT_THAT(read, UnorderedElementsAre(Pair(101, "Report"), Pair(103, "Second copy")));
    EXPECT_EQ(system.listRequests.size(), 3u);  // one per application, none for the gone one
    // 104 is dropped as not wanted and 105 for its failed number, both before the title is asked
    // for. 102 and 106 are read and then left out, one for its empty title and one for its error.
    EXPECT_EQ(system.titleReads, 4);            // 101, 102, 103 and 106

    // A failing window list skips that application only.
    system.failingLists = {10};
    // Pids 10 and 11 share a bundle, so this shows that the failure skips one application and not
    // its whole bundle: 101 is lost with pid 10, while 103 still comes from pid 11.
    EXPECT_THAT(titles.readTitles({managed(101, "com.example.Editor"), managed(103, "com.example.Editor")}),
                UnorderedElementsAre(Pair(103, "Second copy")));
}

// Covers the two gates ahead of any window-list request. Trust is asked again on every call, while
// the lookup answer is kept by the reader, so the two are changed between calls to show the
// difference.
TEST(WindowTitles, NothingWithoutTrustOrTheWindowNumberLookupWhichIsSoughtOnce) {
    FakeSystem system;
    system.apps = {{10, "com.example.Editor"}};
    system.windows = {{10, 1, 101, "Report"}};
    WindowTitles titles(system, system);
    // No windows means no bundles, so no application is asked. The call still passes the trust
    // check and makes the lookup, which is the single one counted for this system at the end.
    EXPECT_THAT(titles.readTitles({}), IsEmpty());
    EXPECT_TRUE(system.listRequests.empty());
    system.trusted = false;
    EXPECT_THAT(titles.readTitles({managed(101, "com.example.Editor")}), IsEmpty());
    EXPECT_TRUE(system.listRequests.empty());

    // Found missing once: missing for good.
    FakeSystem without;
    without.apps = system.apps;
    without.windows = system.windows;
    without.lookup = false;
    // A second reader is needed because the first has already stored a positive lookup answer.
    WindowTitles lacking(without, without);
    EXPECT_THAT(lacking.readTitles({managed(101, "com.example.Editor")}), IsEmpty());
    // The port would now say yes, but the reader keeps its first answer, so the result stays empty
    // and the count stays at 1.
    without.lookup = true;
    EXPECT_THAT(lacking.readTitles({managed(101, "com.example.Editor")}), IsEmpty());
    EXPECT_EQ(without.lookups, 1);
    EXPECT_TRUE(without.listRequests.empty());
    EXPECT_EQ(system.lookups, 1);
}

}  // namespace
}  // namespace korvix_app::window_titles
