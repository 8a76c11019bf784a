#pragma once
// Application icons and display names by bundle identifier, looked up once
// per identifier: redraws ask often (every strip miniature on every engine
// state), the lookup asks the desktop. Misses are kept too, until
// forgetMisses() (an application finished launching, so one that was missing
// may be there now); hits stay, so an application moved or updated keeps the
// icon it first had.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace korvix_app::icons {

template <typename Image>
class AppIconCache {
public:
    struct Entry {
        std::optional<Image> image;      // none: a miss, the drawn tile stands in
        std::optional<std::string> name; // the application's display name
        bool miss() const { return !image.has_value(); }
    };
    // Asks the desktop about one non-empty identifier.
    using Lookup = std::function<Entry(const std::string& bundleID)>;

    explicit AppIconCache(Lookup lookup = {}) : lookup_(std::move(lookup)) {}

    // A new source of icons makes every kept answer stale.
    void setLookup(Lookup lookup) {
        lookup_ = std::move(lookup);
        entries_.clear();
    }

    // The identifier is kept as given, letter case included. An empty one,
    // or any without a lookup installed, is a miss that asks nothing.
    Entry entry(const std::string& bundleID) {
        if (auto found = entries_.find(bundleID); found != entries_.end()) return found->second;
        Entry fresh;
        if (!bundleID.empty() && lookup_) fresh = lookup_(bundleID);
        return entries_.emplace(bundleID, std::move(fresh)).first->second;
    }

    void forgetMisses() { std::erase_if(entries_, [](const auto& item) { return item.second.miss(); }); }
    std::size_t size() const { return entries_.size(); }

private:
    Lookup lookup_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace korvix_app::icons
