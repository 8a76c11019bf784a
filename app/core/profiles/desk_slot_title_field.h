#pragma once
// The "Match by title" switch and "Title contains" field of one slot of a
// profile's desk. Turning matching on asks the store for the title of the
// window the slot matches now; that answer may come late, so it fills the
// field only if it is still the answer to the latest question: the switch is
// still on and nobody typed or switched since it was asked for. A late answer
// never brings back a title the user cleared.

#include <cstdint>
#include <optional>
#include <string>

namespace korvix_app::profiles {

class DeskSlotTitleField {
public:
    // Names one request for a suggested title.
    using Ticket = std::uint64_t;

    // As the row is shown: matching when the slot has a saved title, which fills the field.
    static DeskSlotTitleField showing(const std::optional<std::string>& savedTitle);

    bool matching() const { return matching_; }
    const std::string& text() const { return text_; }

    // The switch flipped. On: the ticket to ask for a suggestion with. Off:
    // none; the field is emptied and the caller clears the slot's title.
    std::optional<Ticket> setMatching(bool on);
    // The user typed; the caller saves the text as the slot's title.
    void edit(std::string text);
    // A suggestion came back: the title now in the field, which the caller
    // saves, or none when the answer is stale or empty.
    std::optional<std::string> suggestionArrived(Ticket ticket, const std::optional<std::string>& title);
    // The slot's title as the store holds it now. What this field saved
    // itself changes nothing; a title changed elsewhere (the desk captured
    // again) is shown as on a first showing, and answers still on their way
    // are stale. Whether the row must show the field again.
    bool savedTitleIs(const std::optional<std::string>& saved);

private:
    bool matching_ = false;
    std::string text_;
    std::optional<std::string> saved_;  // the title stored, as far as this field knows
    Ticket latest_ = 0;                 // each switch or edit makes older answers stale
};

}  // namespace korvix_app::profiles
