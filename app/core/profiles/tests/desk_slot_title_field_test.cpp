/*
 * Replays short scripts of events against a DeskSlotTitleField and checks what the field shows at
 * the end. Each row builds a field from a saved title and feeds it the steps in order. The tickets
 * from switching on are kept aside, so a script can deliver an answer late, twice or after a newer
 * question. Titles that suggestionArrived hands back are collected and compared with the expected
 * saves.
 */
#include "app/core/profiles/desk_slot_title_field.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace korvix_app::profiles {
namespace {

// One thing that happens to the field: the switch, typing, an answer to the
// request made by the n-th switching on (1 is the first), or the store's title.
struct Switch {
    bool on;
};
struct Type {
    std::string text;
};
struct Answer {
    // Counts from 1, and the loop reads tickets[request - 1], so the script needs at least that
    // many Switch{true} steps before this answer; otherwise at() throws.
    int request;
    std::optional<std::string> title;
};
// The store holds this title now; whether the row must show it again.
struct Stored {
    std::optional<std::string> title;
    bool redraws;
};
using Step = std::variant<Switch, Type, Answer, Stored>;

TEST(DeskSlotTitleField, ALateSuggestionFillsTheFieldOnlyWhileItIsTheLatestQuestion) {
    struct Case {
        std::string name;
        std::optional<std::string> saved;
        std::vector<Step> steps;
        bool matching;
        std::string text;
        std::vector<std::string> saves;  // titles the answers put in the field
    };
    // Rows that end with an empty saves list show that typing, switching and stored titles never
    // count as saves here; only an answer that was accepted does.
    const Case cases[] = {
        {"answered while on", std::nullopt, {Switch{true}, Answer{1, "Inbox"}}, true, "Inbox", {"Inbox"}},
        {"no window matches", std::nullopt, {Switch{true}, Answer{1, std::nullopt}}, true, "", {}},
        {"switched off before the answer", std::nullopt, {Switch{true}, Switch{false}, Answer{1, "Inbox"}}, false, "",
         {}},
        {"off and on again: only the second answer counts", std::nullopt,
         {Switch{true}, Switch{false}, Switch{true}, Answer{1, "Old"}, Answer{2, "New"}}, true, "New", {"New"}},
        {"typed meanwhile", std::nullopt, {Switch{true}, Type{"Draft"}, Answer{1, "Inbox"}}, true, "Draft", {}},
        {"typed and deleted meanwhile", std::nullopt, {Switch{true}, Type{"D"}, Type{""}, Answer{1, "Inbox"}}, true,
         "", {}},
        {"a saved title shows switched on", "Report", {}, true, "Report", {}},
        {"switching a saved title off empties the field", "Report", {Switch{false}}, false, "", {}},
        {"an answer twice fills once", std::nullopt, {Switch{true}, Answer{1, "Inbox"}, Answer{1, "Other"}}, true,
         "Inbox", {"Inbox"}},
        {"its own typing comes back cleaned", std::nullopt, {Switch{true}, Type{" Draft "}, Stored{"Draft", false}},
         true, " Draft ", {}},
        {"its own answer comes back", std::nullopt, {Switch{true}, Answer{1, "Inbox"}, Stored{"Inbox", false}}, true,
         "Inbox", {"Inbox"}},
        {"on with nothing saved yet, another save", std::nullopt, {Switch{true}, Stored{std::nullopt, false}}, true, "",
         {}},
        {"captured again without the title", "Report", {Stored{std::nullopt, true}}, false, "", {}},
        {"captured again with another title", "Report", {Stored{"Inbox", true}}, true, "Inbox", {}},
        {"a question asked before the change is stale", std::nullopt,
         {Switch{true}, Stored{"Other", true}, Answer{1, "Inbox"}}, true, "Other", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeskSlotTitleField field = DeskSlotTitleField::showing(c.saved);
        std::vector<DeskSlotTitleField::Ticket> tickets;
        std::vector<std::string> saves;
        for (const Step& step : c.steps) {
            if (const auto* flip = std::get_if<Switch>(&step)) {
                const auto ticket = field.setMatching(flip->on);
                // Only switching on asks a question, so switching off must give no ticket. That
                // keeps the position in tickets equal to the number of the switching on.
                EXPECT_EQ(ticket.has_value(), flip->on);
                if (ticket) tickets.push_back(*ticket);
            } else if (const auto* typed = std::get_if<Type>(&step)) {
                field.edit(typed->text);
            } else if (const auto* stored = std::get_if<Stored>(&step)) {
                // False is expected when the store merely echoes the field's own text, even
                // trimmed: after typing " Draft ", a stored "Draft" must leave the spaces in
                // place.
                EXPECT_EQ(field.savedTitleIs(stored->title), stored->redraws);
            } else {
                const auto& answer = std::get<Answer>(step);
                // An empty result means the answer was dropped. In the off and on again row,
                // answer 1 uses tickets[0] and gives nothing, while answer 2 uses tickets[1] and
                // gives "New".
                if (auto filled = field.suggestionArrived(tickets.at(answer.request - 1), answer.title))
                    saves.push_back(*filled);
            }
        }
        EXPECT_EQ(field.matching(), c.matching);
        EXPECT_EQ(field.text(), c.text);
        // Compares the number and order of fills too, so a second answer that got through would
        // show up as an extra entry.
        EXPECT_EQ(saves, c.saves);
    }
}

}  // namespace
}  // namespace korvix_app::profiles
