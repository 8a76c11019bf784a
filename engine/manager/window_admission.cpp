/*
 * Decides from role, subrole and rule flag whether a window is admitted, telling an unknown
 * subrole apart from other refusals.
 */
#include "engine/manager/window_admission.h"

namespace korvix_engine::manager {

bool is_real_window(std::optional<std::string_view> role, std::optional<std::string_view> subrole) {
    if (!subrole) return false;
    if (*subrole == "AXStandardWindow") return true;
    return role && *role == "AXWindow" && *subrole == "AXFloatingWindow";
}

Admission window_admission(std::optional<std::string_view> role,
                           std::optional<std::string_view> subrole, bool managed_by_rule) {
    // Comes first, so a rule admits even an AXUnknown window.
    if (managed_by_rule) return Admission::Accept;
    if (subrole && *subrole == "AXUnknown") return Admission::RefuseUnknown;
    return is_real_window(role, subrole) ? Admission::Accept : Admission::RefuseNotReal;
}

}  // namespace korvix_engine::manager
