/*
 * Keeps three sheets in step with three requests in the store. A change signal reaches refresh(),
 * which picks the slots concerned, and follow() compares the request's id with the one last shown
 * to keep, replace or close the sheet. The sheets' callbacks hand the answer back to the store,
 * and the sheet is let go when the request changes or disappears.
 */
#include "app/ui/sheets/store_sheets.h"

#include "app/core/store/app_store.h"

namespace korvix_ui::sheets {

namespace {

namespace core = korvix_app;
using core::store::StoreField;

// Shows a sheet for the request, replacing one shown for another request;
// none closes the one shown.
template <class Request, class MakeSheet>
void follow(std::optional<core::ids::Uuid>& shownID, QPointer<ConfirmationSheet>& sheet,
            const std::optional<Request>& request, MakeSheet makeSheet) {
    const std::optional<core::ids::Uuid> wanted = request ? std::optional(request->id) : std::nullopt;
    // Nothing to do when the same request still has its sheet, or when there was none and is none.
    // If the id matches but the sheet was deleted elsewhere, it is made again. Going from request
    // A to B dismisses A's sheet and shows B's; going from A to none only dismisses.
    if (wanted == shownID && (sheet || !wanted)) return;
    if (sheet) sheet->dismiss();
    sheet = nullptr;
    shownID = wanted;
    if (!request) return;
    sheet = makeSheet(*request);
    sheet->show();
}

}  // namespace

StoreSheets::StoreSheets(core::store::AppStore& store) : store_(store) {
    changed_ = store_.changed.connect([this](StoreField field) { refresh(field); });
    // Requests published before the connection was made sent no signal to this object, so each is
    // looked at once now.
    refreshLink();
    refreshDesk();
    refreshDock();
}

StoreSheets::~StoreSheets() {
    // Gone with their owner, not later: their animations run on the owner's clock.
    for (Shown* shown : {&link_, &desk_, &dock_})
        if (shown->sheet) {
            // Drops the callbacks first, so that taking the sheet away sends the store no cancel.
            // The sheet survives this call because dismiss() only queues its deletion, and
            // deleting it directly afterwards also discards the queued one.
            shown->sheet->dismiss();
            delete shown->sheet.data();
        }
}

void StoreSheets::refresh(StoreField field) {
    if (field == StoreField::linkConfirmation || field == StoreField::everything) refreshLink();
    if (field == StoreField::deskConfirmation || field == StoreField::everything) refreshDesk();
    if (field == StoreField::dockConfirmation || field == StoreField::everything) refreshDock();
}

void StoreSheets::refreshLink() {
    follow(link_.id, link_.sheet, store_.linkConfirmation(), [this](const core::profiles::LinkConfirmationRequest& r) {
        // Stays null when no profile has the requested id, for instance because it was removed;
        // the content is then made without one.
        const core::settings::LayoutProfile* profile = nullptr;
        for (const auto& candidate : store_.settings().profiles)
            if (candidate.id == r.profileID) {
                profile = &candidate;
                break;
            }
        // The id is copied into the callback because the answer comes long after this call, when
        // the reference `r` may no longer be valid.
        return new ConfirmationSheet(
            core::profiles::linkConfirmationContent(r, profile), [this, id = r.id] { store_.confirmLink(id); },
            [this] { store_.cancelLink(); });
    });
}

// The content comes from the request alone, with no look into the settings, and neither callback
// holds on to `r`.
void StoreSheets::refreshDesk() {
    follow(desk_.id, desk_.sheet, store_.deskConfirmation(), [this](const core::profiles::DeskConfirmationRequest& r) {
        return new ConfirmationSheet(core::profiles::deskConfirmationContent(r), [this] { store_.confirmDeskApply(); },
                                     [this] { store_.cancelDeskApply(); });
    });
}

void StoreSheets::refreshDock() {
    follow(dock_.id, dock_.sheet, store_.dockConfirmation(), [this](const core::profiles::DockConfirmationRequest& r) {
        return new ConfirmationSheet(core::profiles::dockConfirmationContent(r), [this] { store_.confirmDockChange(); },
                                     [this] { store_.cancelDockChange(); });
    });
}

}  // namespace korvix_ui::sheets
