#pragma once
// A value as a script hands it over: loosely typed, possibly the script's
// "missing value" (null), possibly a list or a record. Scripting commands take
// `std::optional<ScriptValue>`, absent when the script left the parameter out.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvix_app::automation {

struct ScriptValue {
    struct Null {
        friend bool operator==(Null, Null) { return true; }
    };
    using List = std::vector<ScriptValue>;
    using Record = std::map<std::string, ScriptValue>;

    std::variant<Null, bool, std::int64_t, double, std::string, List, Record> data;

    bool isNull() const { return std::holds_alternative<Null>(data); }
    const std::string* text() const { return std::get_if<std::string>(&data); }
    // The standard decimal form of a number that is no Boolean ("3", "3.5",
    // "-2"); absent for every other value.
    std::optional<std::string> numberText() const;

    friend bool operator==(const ScriptValue&, const ScriptValue&) = default;
};

// Absent and the script's missing value both mean "not given".
inline bool isGiven(const std::optional<ScriptValue>& value) { return value && !value->isNull(); }

}  // namespace korvix_app::automation
