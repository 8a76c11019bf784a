/*
 * Turns the raw, mostly optional values of an InnerConfig into the ones the engine uses. Where a
 * setting has both a newer table and an older [options] key, the newer one wins if set, then the
 * older, then a built-in default. Where a number has limits, they are applied after that choice,
 * so an out-of-range newer value is clamped rather than replaced by the older one.
 */
#include "engine/core/option_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvix_engine::config {
namespace {

// Lets nested optional tables be walked as pointers, with null for an unset one; the pointer is
// valid only while the optional it came from lives unchanged.
template <class T>
const T* get(const std::optional<T>& value) {
    return value ? &*value : nullptr;
}

// The first value that is set, else the default.
template <class T>
T first_set(const std::optional<T>& newer, const std::optional<T>& older, T fallback) {
    // Being set is what counts, not the value: a newer false or 0 still beats the older key.
    if (newer) return *newer;
    if (older) return *older;
    return fallback;
}

// NaN needs its own test because NaN < 0 is false.
double at_least_zero(double value) { return std::isnan(value) || value < 0 ? 0.0 : value; }

double between(double value, double low, double high, double when_nan) {
    return std::isnan(value) ? when_nan : std::clamp(value, low, high);
}

}  // namespace

const GeneralBorderOptions* OptionView::active_border() const {
    const DecorationsOptions* decorations = get(inner_.decorations);
    const GeneralDecorationsOptions* active = decorations ? get(decorations->active) : nullptr;
    return active ? get(active->border) : nullptr;
}

const GeneralDimOptions* OptionView::inactive_dim() const {
    const DecorationsOptions* decorations = get(inner_.decorations);
    const GeneralDecorationsOptions* inactive = decorations ? get(decorations->inactive) : nullptr;
    return inactive ? get(inactive->dim) : nullptr;
}

// A set center_mode decides alone; auto_center is consulted only without it, true giving Always
// and false or unset giving Never.
CenterMode OptionView::center_mode() const {
    const MainOptions& options = inner_.options;
    if (options.center_mode) return *options.center_mode;
    return options.auto_center.value_or(false) ? CenterMode::Always : CenterMode::Never;
}

Color OptionView::border_color() const {
    const GeneralBorderOptions* border = active_border();
    // The conditional yields a temporary copy, which this reference keeps alive to the end of the
    // function, so the pointer taken from it below stays valid.
    const std::optional<std::string>& newer = border ? border->color : std::nullopt;
    if (const auto* text = newer ? &*newer : get(inner_.options.border_color)) return parse_hex_color(*text);
    return Color{1.0, 1.0, 1.0};
}

double OptionView::border_width() const {
    const GeneralBorderOptions* border = active_border();
    return at_least_zero(first_set(border ? border->width : std::nullopt, inner_.options.border_width, 2.0));
}

double OptionView::border_opacity() const {
    const GeneralBorderOptions* border = active_border();
    return between(first_set(border ? border->opacity : std::nullopt, inner_.options.border_opacity, 1.0), 0.0, 1.0,
                   1.0);
}

BorderRadiusSetting OptionView::border_radius_setting(unsigned macos_major_version) const {
    const GeneralBorderOptions* border = active_border();
    const std::optional<BorderRadiusValue>& newer = border ? border->radius : std::nullopt;
    // An explicit auto in the newer table still counts as set, so with radius auto there and 8 in
    // [options] the older 8 is ignored and the automatic result below is used.
    const BorderRadiusValue* radius = newer ? &*newer : get(inner_.options.border_radius);
    if (radius && radius->points) return {true, at_least_zero(*radius->points)};
    return {macos_major_version != 26, 10.0};
}

EdgePadding OptionView::padding() const {
    const PaddingOptions none;
    const PaddingOptions& padding = inner_.padding ? *inner_.padding : none;
    const MainOptions& options = inner_.options;
    // The order is top, right, bottom, left, unlike PaddingOptions; the template argument is
    // spelled out because the literal 0 would deduce int against uint16_t.
    return {
        first_set<std::uint16_t>(padding.top, options.padding_top, 0),
        first_set<std::uint16_t>(padding.right, options.padding_right, 0),
        first_set<std::uint16_t>(padding.bottom, options.padding_bottom, 0),
        first_set<std::uint16_t>(padding.left, options.padding_left, 0),
    };
}

std::uint16_t OptionView::sliver_width() const {
    return std::max<std::uint16_t>(inner_.options.sliver_width.value_or(5), 1);
}

double OptionView::animation_speed() const { return at_least_zero(inner_.options.animation_speed.value_or(1000000)); }

double OptionView::window_hidden_ratio() const {
    return between(inner_.options.window_hidden_ratio.value_or(0.0), 0.0, 1.0, 0.0);
}

std::optional<double> OptionView::new_window_width_ratio() const {
    const std::optional<double>& ratio = inner_.options.new_window_width_ratio;
    // Zero, negative, infinite and NaN ratios count as unset; other values are clamped, so 0.1
    // gives 0.3 and 1.5 gives 1.0.
    if (!ratio || !std::isfinite(*ratio) || *ratio <= 0) return std::nullopt;
    return std::clamp(*ratio, 0.3, 1.0);
}

bool OptionView::window_resize_cycle() const { return inner_.options.window_resize_cycle.value_or(true); }

bool OptionView::virtual_workspace_animations() const {
    return inner_.options.virtual_workspace_animations.value_or(false);
}

bool OptionView::create_virtual_workspace_automatically() const {
    return inner_.options.create_virtual_workspace_automatically.value_or(false);
}

std::optional<std::uint16_t> OptionView::menubar_height() const { return inner_.options.menubar_height; }

std::optional<ModifierMask> OptionView::mouse_resize_modifier() const { return inner_.options.mouse_resize_modifier; }

bool OptionView::continuous_swipe() const {
    const SwipeOptions* swipe = get(inner_.swipe);
    return first_set(swipe ? swipe->continuous : std::nullopt, inner_.options.continuous_swipe, true);
}

bool OptionView::swipe_gesture_vertical() const {
    const SwipeOptions* swipe = get(inner_.swipe);
    const GestureOptions* gesture = swipe ? get(swipe->gesture) : nullptr;
    return gesture ? gesture->vertical.value_or(true) : true;
}

bool OptionView::scroll_window_step() const {
    const SwipeOptions* swipe = get(inner_.swipe);
    const ScrollOptions* scroll = swipe ? get(swipe->scroll) : nullptr;
    return scroll ? scroll->window_step.value_or(false) : false;
}

bool OptionView::workspace_popup_status() const {
    const DecorationsOptions* decorations = get(inner_.decorations);
    return decorations ? decorations->workspace_popup_status.value_or(true) : true;
}

std::vector<Color> OptionView::menubar_colors() const {
    const DecorationsOptions* decorations = get(inner_.decorations);
    const MenubarOptions* menu = decorations ? get(decorations->menu) : nullptr;
    std::vector<Color> colors;
    if (!menu || !menu->colors) return colors;
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    for (const std::string& text : *menu->colors) {
        // An empty text keeps its place as a NaN colour, so indexes still match the configured
        // list. NaN never equals itself, so a consumer must detect it with std::isnan, not ==.
        colors.push_back(text.empty() ? Color{kNan, kNan, kNan} : parse_hex_color(text));
    }
    return colors;
}

Color OptionView::dim_color() const {
    const GeneralDimOptions* dim = inactive_dim();
    const std::optional<std::string>& newer = dim ? dim->color : std::nullopt;
    if (const auto* text = newer ? &*newer : get(inner_.options.dim_inactive_color)) return parse_hex_color(*text);
    return Color{0.0, 0.0, 0.0};
}

std::optional<float> OptionView::dim_opacity(bool dark_appearance) const {
    const GeneralDimOptions* dim = inactive_dim();
    // An inactive dim colour, newer or older, suppresses the opacity even when one is configured.
    if ((dim && dim->color) || inner_.options.dim_inactive_color) return std::nullopt;
    if (dim) {
        // With opacity 0.2 and opacity_night 0.4, dark gives 0.4 and light 0.2. A missing night
        // value falls back to opacity, but a light appearance without opacity skips opacity_night
        // and goes on to dim_inactive_windows.
        if (dark_appearance && dim->opacity_night) return dim->opacity_night;
        if (dim->opacity) return dim->opacity;
    }
    return inner_.options.dim_inactive_windows;
}

std::vector<WindowParams> OptionView::find_window_params(std::string_view title, std::string_view bundle_id,
                                                         std::optional<std::string_view> role,
                                                         std::optional<std::string_view> subrole) const {
    const auto filter_passes = [](const std::optional<std::string>& wanted, std::optional<std::string_view> actual) {
        // An unset filter passes; a set one fails when the window reports no role or subrole.
        return !wanted || (actual && *actual == *wanted);
    };
    std::vector<WindowParams> matching;
    // std::map iterates by entry name, so the matches come out in name order.
    for (const auto& [name, params] : inner_.windows) {
        if (params.bundle_id && *params.bundle_id != bundle_id) continue;
        if (!filter_passes(params.role, role) || !filter_passes(params.subrole, subrole)) continue;
        if (!params.title.finds_match_in(title)) continue;
        matching.push_back(params);
    }
    return matching;
}

bool OptionView::bundle_has_window_params(std::optional<std::string_view> bundle_id) const {
    if (!bundle_id) return false;
    return std::any_of(inner_.windows.begin(), inner_.windows.end(), [&](const auto& entry) {
        const WindowParams& params = entry.second;
        // An entry without a bundle_id compares unequal here, whereas find_window_params lets it
        // match any bundle. Title, role and subrole are not checked.
        return params.bundle_id == *bundle_id && params.manage.value_or(false);
    });
}

}  // namespace korvix_engine::config
