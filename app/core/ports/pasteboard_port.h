#pragma once
// The general pasteboard (NSPasteboard generalPasteboard).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvix_app::ports {

namespace pasteboard_type {
inline constexpr std::string_view string = "public.utf8-plain-text";
}  // namespace pasteboard_type

class PasteboardPort {
public:
    virtual ~PasteboardPort() = default;
    // clearContents: the new change count.
    virtual std::int64_t clearContents() = 0;
    virtual bool setString(std::string_view text, std::string_view type) = 0;
    virtual std::optional<std::string> stringForType(std::string_view type) = 0;
};

}  // namespace korvix_app::ports
