#pragma once
// The application's own small preferences (what macOS keeps as user defaults:
// "korvix.language", "korvix.panel-tip-seen"). A port: the program stores them
// in the simulated desktop's preference domain; tests use MemoryUserDefaults.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace korvix_app::defaults {

class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    // The text stored under the key, if any. Callable from any thread.
    virtual std::optional<std::string> string(std::string_view key) const = 0;
    virtual void setString(std::string_view key, std::string value) = 0;
    virtual void remove(std::string_view key) = 0;
};

class MemoryUserDefaults final : public UserDefaults {
public:
    std::optional<std::string> string(std::string_view key) const override;
    void setString(std::string_view key, std::string value) override;
    void remove(std::string_view key) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace korvix_app::defaults
