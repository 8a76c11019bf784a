#include "app/core/profiles/desk_slot_title_field.h"

namespace korvix_app::profiles {

DeskSlotTitleField DeskSlotTitleField::showing(const std::optional<std::string>& savedTitle) {
    DeskSlotTitleField field;
    field.matching_ = savedTitle.has_value();
    field.text_ = savedTitle.value_or("");
    return field;
}

std::optional<DeskSlotTitleField::Ticket> DeskSlotTitleField::setMatching(bool on) {
    matching_ = on;
    ++latest_;
    if (!on) {
        text_.clear();
        return std::nullopt;
    }
    return latest_;
}

void DeskSlotTitleField::edit(std::string text) {
    text_ = std::move(text);
    ++latest_;
}

std::optional<std::string> DeskSlotTitleField::suggestionArrived(Ticket ticket, const std::optional<std::string>& title) {
    if (ticket != latest_ || !matching_ || !text_.empty() || !title || title->empty()) return std::nullopt;
    text_ = *title;
    return text_;
}

}  // namespace korvix_app::profiles
