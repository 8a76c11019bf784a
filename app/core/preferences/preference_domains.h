#pragma once
// Other programs' preference domains for the current user ("com.apple.dock",
// "com.apple.WindowManager", the trackpad's, the system's hot keys ...), read
// and synchronised the way macOS offers them. A port: the program reads the
// simulated desktop's domains; tests use MemoryPreferenceDomains.
//
// A stored value is a property-list value: a boolean, a number, a text, a
// list or a dictionary, held in the project's JSON value type.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace korvix_app::preferences {

using PreferenceValue = korvix::json::Value;

class PreferenceDomains {
public:
    virtual ~PreferenceDomains() = default;
    // Takes in what other processes wrote to the domain lately; false when that
    // failed (the values read are then what was known before). Any thread.
    virtual bool synchronize(std::string_view domain) = 0;
    // The value stored under the key, if any. Any thread.
    virtual std::optional<PreferenceValue> copyValue(std::string_view key, std::string_view domain) const = 0;
    // Sets the key's value, or removes the key for none; other programs see the
    // change after the next synchronize, which reports whether it was kept.
    // False when this side cannot write the domain at all. Any thread.
    virtual bool setValue(std::string_view /*key*/, std::optional<PreferenceValue> /*value*/,
                          std::string_view /*domain*/) {
        return false;
    }
};

// A number read as a whole number, as the system bridges it: booleans give 1
// or 0, a number with a fraction gives none, and so does any other kind.
std::optional<std::int64_t> integerValue(const PreferenceValue& value);
// A boolean as it is, a number as "not zero"; none for any other kind.
std::optional<bool> booleanValue(const PreferenceValue& value);

class MemoryPreferenceDomains final : public PreferenceDomains {
public:
    bool synchronize(std::string_view domain) override;
    std::optional<PreferenceValue> copyValue(std::string_view key, std::string_view domain) const override;
    bool setValue(std::string_view key, std::optional<PreferenceValue> value, std::string_view domain) override;

    // From now on every synchronize reports failure (true) or success.
    void setSynchronizeFails(bool fails);
    void set(std::string_view domain, std::string_view key, PreferenceValue value);
    void remove(std::string_view domain, std::string_view key);
    // The domains synchronised so far, in order.
    std::vector<std::string> synchronized() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::map<std::string, PreferenceValue, std::less<>>, std::less<>> domains_;
    std::vector<std::string> synchronized_;
    bool synchronizeFails_ = false;
};

}  // namespace korvix_app::preferences
