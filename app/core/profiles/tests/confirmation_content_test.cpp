// What the confirmation sheets say: a link names what of the profile would
// change beyond its layout, the desk and Dock sheets list only what happens,
// long application lists are cut with "…", and names stay as given.

#include <gtest/gtest.h>

#include "app/core/profiles/confirmation_content.h"

namespace korvix_app::profiles {
namespace {

// Counts from 1, so apps(3) is com.app1, com.app2, com.app3; a count of 0 gives an empty list.
std::vector<std::string> apps(int count) {
    std::vector<std::string> list;
    for (int i = 1; i <= count; ++i) list.push_back("com.app" + std::to_string(i));
    return list;
}

// Drops the icons and app lists, so the link tests compare only the sentences and their order.
std::vector<std::string> texts(const ConfirmationContent& content) {
    std::vector<std::string> list;
    for (const auto& line : content.lines) list.push_back(line.text);
    return list;
}

// Builds a small desk that still has a slot: one display, one column, one app with no title to
// match. The flag lets the same desk be tested switched on and switched off.
desks::WorkDesk deskOf(const std::string& app, bool applies) {
    desks::WorkDesk desk;
    desk.displays = {desks::DeskDisplay{
        {desks::DeskColumn{desks::DeskLayout::single, std::nullopt, {desks::DeskSlot{app, "App", std::nullopt}}}}}};
    desk.applies = applies;
    return desk;
}

// Each variant differs from the bare profile in one section, so an extra sentence can be traced to
// that section. A section that is present but switched off must read exactly like one that is
// absent.
TEST(ConfirmationContent, ALinkSaysWhatOfTheProfileWouldChange) {
    const std::string layout = "Its layout settings replace the ones in use.";
    const std::string dockLine = "It changes your Dock.";
    const std::string deskLine = "It arranges your windows and may open or quit apps.";
    auto profile = settings::LayoutProfile::make(ids::Uuid::random(), "Work", {});
    auto withDock = profile;
    withDock.dock = dock::ProfileDock{{"com.mail"}, std::nullopt, std::nullopt, true};
    // Copied from withDock with only the flag changed, so the missing Dock sentence can come from
    // nothing else.
    auto dockOff = withDock;
    dockOff.dock->applies = false;
    auto withDesk = profile;
    withDesk.desk = deskOf("com.mail", true);
    auto deskOff = profile;
    deskOff.desk = deskOf("com.mail", false);

    struct Case {
        const char* name;
        // Points at the locals above, which outlive the loop; null stands for a profile that no
        // longer exists.
        const settings::LayoutProfile* profile;
        std::vector<std::string> lines;
    };
    for (const Case& c : {Case{"layout only", &profile, {layout}}, Case{"gone since", nullptr, {layout}},
                          Case{"with a Dock", &withDock, {layout, dockLine}}, Case{"Dock off", &dockOff, {layout}},
                          Case{"with a desk", &withDesk, {layout, deskLine}}, Case{"desk off", &deskOff, {layout}}}) {
        // The expectations do not stop the loop, so the trace tells which case a failure belongs
        // to.
        SCOPED_TRACE(c.name);
        // The request carries the id and name itself, which is why the sheet can still be built
        // when the profile pointer is null.
        const auto content = linkConfirmationContent(
            {ids::Uuid::random(), LinkConfirmationRequest::Kind::applyProfile, profile.id, "Work"}, c.profile);
        EXPECT_EQ(content.title, "Apply this profile?");
        EXPECT_EQ(texts(content), c.lines);
        EXPECT_EQ(content.confirmLabel, "Apply");
        // Only the presence of a note is checked here, so its wording can change without breaking
        // this test.
        EXPECT_FALSE(content.note.empty());
    }

    // Uses the same profile as the "with a desk" case, but the other kind: the layout sentence
    // must disappear, because restoring a desk leaves the layout alone.
    const auto desk = linkConfirmationContent(
        {ids::Uuid::random(), LinkConfirmationRequest::Kind::restoreDesk, profile.id, "Work"}, &withDesk);
    EXPECT_EQ(desk.title, "Set up this desk?");
    EXPECT_EQ(desk.message, "A link asks to set up the desk of \u201cWork\u201d.");
    EXPECT_EQ(texts(desk), std::vector<std::string>{deskLine});
}

TEST(ConfirmationContent, NamesFromOutsideStayAsGiven) {
    // A name with markup, an ampersand and a format placeholder of its own.
    const std::string name = "<b>x</b> & y %@ %d";
    // With a null profile the name can come only from the request. Its %@ and %d must survive,
    // which would fail if the finished sentence were used as a format string again.
    const auto link = linkConfirmationContent(
        {ids::Uuid::random(), LinkConfirmationRequest::Kind::applyProfile, ids::Uuid::random(), name}, nullptr);
    EXPECT_EQ(link.message, "A link asks to apply \u201c" + name + "\u201d.");
    // The plan is empty because only the message matters here.
    const auto desk = deskConfirmationContent({ids::Uuid::random(), ids::Uuid::random(), name, {}});
    EXPECT_EQ(desk.message, "Applying \u201c" + name + "\u201d will change your apps like this.");

    // A name that reverses what follows it is isolated inside the sentence.
    const std::string reversing = "Work\u202E";
    const auto isolated = linkConfirmationContent(
        {ids::Uuid::random(), LinkConfirmationRequest::Kind::applyProfile, ids::Uuid::random(), reversing}, nullptr);
    // Two things are expected: the override character U+202E is gone, and the rest sits between
    // the isolate marks U+2068 and U+2069, inside the quotation marks. An ordinary name gets no
    // such marks, as the desk message in the first test shows.
    EXPECT_EQ(isolated.message, "A link asks to apply \u201c\u2068Work\u2069\u201d.");
}

TEST(ConfirmationContent, TheDeskSheetListsOnlyWhatHappens) {
    struct Case {
        const char* name;
        // The plan's three lists are, in order, the apps to open, to quit and not installed. The
        // expected lines use another order: quitting comes before opening.
        desks::DeskLaunchPlan plan;
        std::vector<ConfirmationLine> lines;
    };
    const std::string quits = "These apps quit. An app with unsaved work asks you first.";
    const std::string opens = "These apps open.";
    // This line is expected with an empty app list, so the sheet says that something is left out
    // without naming com.gone.
    const std::string missing = "Apps that are not installed on this Mac are left out.";
    for (const Case& c : {
             Case{"opens only", {{"com.a"}, {}, {}}, {{"play.fill", opens, {"com.a"}}}},
             Case{"quits and opens",
                  {{"com.a"}, {"com.b", "com.c"}, {}},
                  {{"xmark.circle.fill", quits, {"com.b", "com.c"}}, {"play.fill", opens, {"com.a"}}}},
             // Every app is named; the sheet shows the first ten.
             Case{"twelve to quit", {{}, apps(12), {}}, {{"xmark.circle.fill", quits, apps(12)}}},
             Case{"not installed",
                  {{"com.a"}, {}, {"com.gone"}},
                  {{"play.fill", opens, {"com.a"}}, {"app", missing, {}}}},
         }) {
        SCOPED_TRACE(c.name);
        const auto content = deskConfirmationContent({ids::Uuid::random(), ids::Uuid::random(), "Work", c.plan});
        EXPECT_EQ(content.title, "Set up your desk?");
        // Compares whole lines, so icon, sentence, app list and order all count; a line for an
        // empty list would fail too.
        EXPECT_EQ(content.lines, c.lines);
        // Said whether or not anything quits.
        EXPECT_EQ(content.note, "Korvix asks apps to quit and never forces one.");
        EXPECT_EQ(content.confirmLabel, "Apply");
    }
}

TEST(ConfirmationContent, TheDockSheetFollowsThePreview) {
    // The app list here must match the one put into the request below, since it is what the sheet
    // repeats.
    const ConfirmationLine replaced{"dock.rectangle",
                                    "The apps in your Dock are replaced by the apps below, in this order.",
                                    {"com.mail"}};
    const ConfirmationLine untouched{"trash", "Folders and the Trash in your Dock are not touched.", {}};
    const ConfirmationLine restarts{"arrow.triangle.2.circlepath", "The Dock restarts for a moment.", {}};
    struct Case {
        const char* name;
        dock::DockPreview preview;
        std::vector<ConfirmationLine> lines;
    };
    // Hiding has three outcomes: true and false each give a sentence of their own, while the
    // default preview gives none. The size works alike, with 48 giving a sentence and no value
    // giving none. The line about missing apps comes after the untouched folders and before the
    // restart, which is last in each case.
    for (const Case& c : {
             Case{"apps only", {}, {replaced, untouched, restarts}},
             Case{"size and hiding",
                  {1, 1, {}, 48, true, false},
                  {replaced,
                   {"arrow.up.left.and.arrow.down.right", "Dock icons are set to 48 pt.", {}},
                   {"eye.slash", "The Dock hides automatically.", {}},
                   untouched,
                   restarts}},
             Case{"always shows, one missing",
                  {1, 1, {"com.gone"}, std::nullopt, false, false},
                  {replaced,
                   {"eye", "The Dock always shows.", {}},
                   untouched,
                   {"app", "Apps that are not installed on this Mac are left out.", {}},
                   restarts}},
         }) {
        SCOPED_TRACE(c.name);
        DockConfirmationRequest request;
        request.profileName = "Work";
        // Only the apps of the Dock are filled in, so the sentences on size and hiding have to
        // come from the preview. The ids and the epoch keep their defaults, as no expectation here
        // looks at them.
        request.dock.apps = {"com.mail"};
        request.preview = c.preview;
        const auto content = dockConfirmationContent(request);
        EXPECT_EQ(content.title, "Change your Dock?");
        EXPECT_EQ(content.message, "Applying \u201cWork\u201d will change your Dock like this.");
        EXPECT_EQ(content.lines, c.lines);
        EXPECT_EQ(content.confirmLabel, "Change Dock");
    }
}

}  // namespace
}  // namespace korvix_app::profiles
