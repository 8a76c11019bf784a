/*
 * Keeps a switch, a text and the last known stored title in step by comparing tickets: setMatching
 * hands out a number, edit and savedTitleIs move past it, and suggestionArrived accepts only the
 * number still current.
 */
#include "app/core/profiles/desk_slot_title_field.h"

#include "app/core/desks/work_desk.h"

namespace korvix_app::profiles {

DeskSlotTitleField DeskSlotTitleField::showing(const std::optional<std::string>& savedTitle) {
    DeskSlotTitleField field;
    field.matching_ = savedTitle.has_value();
    field.text_ = savedTitle.value_or("");
    field.saved_ = savedTitle;
    return field;
}

std::optional<DeskSlotTitleField::Ticket> DeskSlotTitleField::setMatching(bool on) {
    matching_ = on;
    ++latest_;
    if (!on) {
        text_.clear();
        saved_.reset();
        return std::nullopt;
    }
    return latest_;
}

void DeskSlotTitleField::edit(std::string text) {
    text_ = std::move(text);
    saved_ = desks::DeskSlot::cleanTitle(text_);
    ++latest_;
}

std::optional<std::string> DeskSlotTitleField::suggestionArrived(Ticket ticket, const std::optional<std::string>& title) {
    if (ticket != latest_ || !matching_ || !text_.empty() || !title || title->empty()) return std::nullopt;
    text_ = *title;
    saved_ = desks::DeskSlot::cleanTitle(text_);
    return text_;
}

bool DeskSlotTitleField::savedTitleIs(const std::optional<std::string>& saved) {
    // saved_ holds the cleaned title, so the store echoing this field's own edit compares equal
    // and leaves the text as typed.
    if (saved == saved_) return false;
    const Ticket latest = latest_;
    *this = showing(saved);
    // showing() starts at ticket 0; carrying the counter on keeps an old ticket from matching
    // again.
    latest_ = latest + 1;
    return true;
}

}  // namespace korvix_app::profiles
