/*
 * Builds the title, message, lines, note and button label of three confirmation sheets: one for a
 * link, one for setting up a desk, one for changing the Dock. Each function turns its request into
 * a plain value and changes nothing itself. Lines are appended in the order they are to be read,
 * and those that depend on the request or profile are left out when they do not apply. Fixed
 * wording goes through L, and names or numbers are put in afterwards.
 */
#include "app/core/profiles/confirmation_content.h"

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/text/text.h"

namespace korvix_app::profiles {

using localization::L;

namespace {

void addLine(std::vector<ConfirmationLine>& lines, std::string symbol, std::string text,
             std::vector<std::string> apps = {}) {
    lines.push_back({std::move(symbol), std::move(text), std::move(apps)});
}

// Adds the heading together with its applications, or nothing for an empty list, so no heading
// stands without applications under it.
void addGroup(std::vector<ConfirmationLine>& lines, std::string symbol, std::string heading,
              const std::vector<std::string>& apps) {
    if (apps.empty()) return;
    addLine(lines, std::move(symbol), std::move(heading), apps);
}

}  // namespace

ConfirmationContent linkConfirmationContent(const LinkConfirmationRequest& request,
                                            const settings::LayoutProfile* profile) {
    // A part counts only when the profile exists, has that part, has it switched on and it is not
    // empty. A null profile therefore leaves just the general layout line.
    const bool hasDock = profile && profile->dock && profile->dock->applies && !profile->dock->apps.empty();
    const bool hasDesk = profile && profile->desk && profile->desk->applies && !profile->desk->isEmpty();
    ConfirmationContent content;
    // Set before the branch because both kinds of link request carry this warning.
    content.note = L("Links can come from any web page or app. Go ahead only if you opened this one yourself.");
    // Applying a profile returns from inside this branch; what follows it serves the other kind of
    // request, which sets up the desk alone.
    if (request.kind == LinkConfirmationRequest::Kind::applyProfile) {
        content.title = L("Apply this profile?");
        content.message = localization::formatText(L("A link asks to apply \u201c%@\u201d."), text::composable(request.profileName));
        addLine(content.lines, "", L("Its layout settings replace the ones in use."));
        if (hasDock) addLine(content.lines, "", L("It changes your Dock."));
        if (hasDesk) addLine(content.lines, "", L("It arranges your windows and may open or quit apps."));
        content.confirmLabel = L("Apply");
        return content;
    }
    content.title = L("Set up this desk?");
    content.message =
        localization::formatText(L("A link asks to set up the desk of \u201c%@\u201d."), text::composable(request.profileName));
    // Stated whatever the profile holds, since arranging the desk is the whole request here;
    // hasDock and hasDesk play no part.
    addLine(content.lines, "", L("It arranges your windows and may open or quit apps."));
    content.confirmLabel = L("Set Up");
    return content;
}

ConfirmationContent deskConfirmationContent(const DeskConfirmationRequest& request) {
    ConfirmationContent content;
    content.title = L("Set up your desk?");
    content.message =
        localization::formatText(L("Applying \u201c%@\u201d will change your apps like this."), text::composable(request.profileName));
    // Quitting comes before opening in the list. A plan that only opens two applications shows the
    // second group alone.
    addGroup(content.lines, "xmark.circle.fill", L("These apps quit. An app with unsaved work asks you first."),
             request.plan.quit);
    addGroup(content.lines, "play.fill", L("These apps open."), request.plan.launch);
    // Only the fact is told; the applications concerned are not passed on to the line.
    if (!request.plan.notInstalled.empty())
        addLine(content.lines, "app", L("Apps that are not installed on this Mac are left out."));
    content.note = L("Korvix asks apps to quit and never forces one.");
    content.confirmLabel = L("Apply");
    return content;
}

ConfirmationContent dockConfirmationContent(const DockConfirmationRequest& request) {
    ConfirmationContent content;
    content.title = L("Change your Dock?");
    content.message =
        localization::formatText(L("Applying \u201c%@\u201d will change your Dock like this."), text::composable(request.profileName));
    // The Dock's line stands even for a Dock without apps: it says what happens to the user's.
    addLine(content.lines, "dock.rectangle", L("The apps in your Dock are replaced by the apps below, in this order."),
            request.dock.apps);
    // Shown only when the preview carries a size: 48 gives a line with "48 pt", none gives no
    // line.
    if (request.preview.tileSize)
        addLine(content.lines, "arrow.up.left.and.arrow.down.right",
                localization::formatCount(L("Dock icons are set to %d pt."), *request.preview.tileSize));
    // The outer test asks whether the preview has a setting at all, the inner ones which it is.
    // False still adds a line, saying that the Dock always shows; only an absent setting adds
    // none.
    if (request.preview.autoHide)
        addLine(content.lines, *request.preview.autoHide ? "eye.slash" : "eye",
                *request.preview.autoHide ? L("The Dock hides automatically.") : L("The Dock always shows."));
    addLine(content.lines, "trash", L("Folders and the Trash in your Dock are not touched."));
    if (!request.preview.missing.empty())
        addLine(content.lines, "app", L("Apps that are not installed on this Mac are left out."));
    // Added last and without a condition, so it follows the optional lines however many there are.
    addLine(content.lines, "arrow.triangle.2.circlepath", L("The Dock restarts for a moment."));
    content.note = L("Korvix saves a copy of your current Dock first. Restore My Original Dock, in Profiles and "
                     "Diagnostics, puts it back.");
    content.confirmLabel = L("Change Dock");
    return content;
}

}  // namespace korvix_app::profiles
