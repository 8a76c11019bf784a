#pragma once
// The binding of one shortcut action: one chord text ("ctrl + alt - h") or a
// list of chord texts, kept in the given order.

#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace korvix_engine::core {

class Shortcut {
public:
    // One chord; the empty text leaves the action unbound.
    Shortcut() = default;
    explicit Shortcut(std::string chord) : value_(std::move(chord)) {}
    explicit Shortcut(std::vector<std::string> chords) : value_(std::move(chords)) {}

    bool is_list() const { return value_.index() == 1; }
    const std::string& chord() const { return std::get<0>(value_); }
    const std::vector<std::string>& chords() const { return std::get<1>(value_); }

    // The chords the action is bound to: every element of a list (empty ones
    // included); a single text, unless it is empty.
    std::span<const std::string> bindings() const;
    // No bindings: the empty text or the empty list (a list holding "" is not empty).
    bool is_empty() const { return bindings().empty(); }

    friend bool operator==(const Shortcut&, const Shortcut&) = default;

private:
    std::variant<std::string, std::vector<std::string>> value_;
};

// Action name -> binding, in byte order of the action names.
using ShortcutMap = std::map<std::string, Shortcut, std::less<>>;

}  // namespace korvix_engine::core
