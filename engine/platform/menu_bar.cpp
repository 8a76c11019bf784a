/*
 * Turns the configuration and the focused window's state into a status item with a drawn label and
 * a menu. A refresh rebuilds the menu when the width presets change, sets just the item states
 * that differ from the last ones, then redraws the label if its workspace data changed. A click
 * travels back through a static callback to the action target, which sends a command event or
 * calls the accessibility functions. The menu items hold a plain pointer to that target, so the
 * menu must be emptied before the target dies.
 */
#include "engine/platform/menu_bar.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/spdlog.h"
#include "engine/platform/accessibility_permission.h"
#include "engine/platform/menu_bar_label.h"

namespace korvix_engine::platform {

namespace {

constexpr double kVariableLength = -1;
constexpr double kStackSpacing = 5;
constexpr double kSymbolHeight = 14;
constexpr double kMenuBarFontSize = 14;
constexpr int kImageOnly = 1;
constexpr std::string_view kToolTip = "Ondrik window manager";

using config::MenubarDescriptorStyle;
using config::MenubarOrientation;

// A label element with its measured size. Its frame stays unset until draw_label knows the height
// of the whole row.
struct Piece {
    macos::LabelElement element;
    macos::Size size;
};

// NaN in any one channel marks the colour as not set, and draw_label leaves it out.
bool colour_set(const config::Color& colour) {
    return !std::isnan(colour.red) && !std::isnan(colour.green) && !std::isnan(colour.blue);
}

}  // namespace

// ---- action target ----------------------------------------------------------

OndrikMenuActionTarget::OndrikMenuActionTarget(EventSender sender, macos::Ports& ports)
    : sender_(std::move(sender)), ports_(ports) {}

// The target arrives as the untyped pointer that add_item stored in the item, so it must be an
// OndrikMenuActionTarget.
void OndrikMenuActionTarget::on_menu_action(void* target, std::string_view selector, std::int64_t tag) {
    if (target) static_cast<OndrikMenuActionTarget*>(target)->perform(selector, tag);
}

// A failed send is logged and the command is dropped; nothing retries it.
void OndrikMenuActionTarget::send(types::Command command) {
    if (!sender_) return;
    if (const auto sent = sender_->send(events::Command{std::move(command)}); !sent)
        spdlog::warn("unable to send menu bar command error={}", sent.error().display());
}

// Dispatches on the selector's text, so the strings here must match those rebuild_menu gives its
// items. The tag matters to "setWidth:" alone, and an unknown selector does nothing.
void OndrikMenuActionTarget::perform(std::string_view selector, std::int64_t tag) {
    using types::Command;
    using types::Operation;
    if (selector == "setWidth:") {
        // The tag is the item's percentage, turned back into a fraction: 50 becomes 0.5. A tag
        // outside the 32-bit range, which no preset can have, is ignored.
        if (tag < std::numeric_limits<std::int32_t>::min() || tag > std::numeric_limits<std::int32_t>::max())
            return;
        send(Command::Window{Operation::SetWidth{static_cast<double>(tag) / 100.0}});
    } else if (selector == "centerWindow:") {
        send(Command::Window{Operation::Center{}});
    } else if (selector == "toggleManaged:") {
        send(Command::Window{Operation::Manage{}});
    } else if (selector == "copyWindowRule:") {
        send(Command::Window{Operation::CopyRule{}});
    } else if (selector == "quitOndrik:") {
        send(Command::Quit{});
    } else if (selector == "openAccessibilitySettings:") {
        open_accessibility_settings(ports_);
    } else if (selector == "showAccessibilityInstructions:") {
        show_accessibility_instructions(ports_);
    } else if (selector == "resetAccessibilityPermission:") {
        answer_accessibility_alert(ports_, AlertAnswer::Reset);
    }
}

// ---- menu bar ---------------------------------------------------------------

MenuBar::MenuBar(EventSender sender, macos::Ports& ports)
    : ports_(ports),
      item_(ports.ui().status_item_create(kVariableLength)),
      menu_(ports.ui().menu_create()),
      target_(std::move(sender), ports) {
    auto& ui = ports_.ui();
    // With automatic enabling on, AppKit would decide each item's enabled state itself and
    // override what refresh sets.
    ui.menu_set_autoenables_items(menu_, false);
    ui.status_item_set_menu(item_, menu_);
    ui.status_item_set_visible(item_, std::getenv("KORVIX_STATE_PATH") == nullptr);
}

MenuBar::~MenuBar() {
    auto& ui = ports_.ui();
    // target_ is destroyed after this body, so the items that point at it have to go first.
    ui.menu_remove_all_items(menu_);
    ui.status_item_set_visible(item_, false);
}

// An empty action yields an item without callback or target, as the headings need. The returned
// reference lets the caller change the item's state later.
macos::MenuItemRef MenuBar::add_item(std::string title, std::string_view action, std::int64_t tag) {
    macos::MenuItemSpec spec;
    spec.title = std::move(title);
    spec.action = std::string(action);
    spec.tag = tag;
    if (!action.empty()) {
        spec.callback = &OndrikMenuActionTarget::on_menu_action;
        spec.target = &target_;
    }
    return ports_.ui().menu_add_item(menu_, spec);
}

void MenuBar::add_separator() {
    macos::MenuItemSpec spec;
    spec.separator = true;
    ports_.ui().menu_add_item(menu_, spec);
}

// Builds the menu from nothing and collects the items that refresh updates. A width item goes into
// two lists: width_items_ for its check mark and focus_items_ for its enabled state. Presets 33,
// 50 and 67 thus give three width items and four focus items, the fourth being "Center Window".
void MenuBar::rebuild_menu(const std::vector<std::int32_t>& percentages) {
    auto& ui = ports_.ui();
    ui.menu_remove_all_items(menu_);
    width_items_.clear();
    focus_items_.clear();
    toggle_item_.reset();
    copy_rule_item_.reset();
    // The new items have none of the old states, so forgetting those makes the next comparison in
    // refresh set every item again.
    shown_items_.reset();

    ui.menu_item_set_enabled(add_item("Ondrik \u2014 Running", ""), false);
    add_separator();
    ui.menu_item_set_enabled(add_item("Window width", ""), false);
    for (const std::int32_t percentage : percentages) {
        const auto item = add_item(std::to_string(percentage) + "%", "setWidth:", percentage);
        width_items_.emplace_back(percentage, item);
        focus_items_.push_back(item);
    }
    add_separator();
    focus_items_.push_back(add_item("Center Window", "centerWindow:"));
    // This item and "Copy Window Rule" stay out of focus_items_: they need a focused window, but
    // not a managed one.
    toggle_item_ = add_item("Toggle Managed", "toggleManaged:");
    add_separator();
    copy_rule_item_ = add_item("Copy Window Rule", "copyWindowRule:");
    add_separator();
    ui.menu_item_set_enabled(add_item("Quit Ondrik", "quitOndrik:"), true);
    built_presets_ = percentages;
}

void MenuBar::refresh(const config::Config& config, const MenuBarState& state) {
    const auto snapshot = config.snapshot();
    const auto percentages = width_percentages(snapshot->options.preset_column_widths);
    // The comparison uses the rounded percentages, so a ratio edited from 0.333 to 0.334 stays at
    // 33 and keeps the menu.
    if (!built_presets_ || *built_presets_ != percentages) rebuild_menu(percentages);

    ShownItems wanted{state.focused_managed, state.has_focus, {}};
    // Runs after a possible rebuild, so the flags line up one to one with the current
    // width_items_.
    for (const auto& [percentage, item] : width_items_)
        wanted.widths_checked.push_back(
            width_item_checked(state.focused_managed, state.focused_width_fraction, percentage));
    auto& ui = ports_.ui();
    // Null after a rebuild, which makes each test below set its items whatever the wanted state
    // is.
    const ShownItems* shown = shown_items_ ? &*shown_items_ : nullptr;
    if (!shown || shown->focused_managed != wanted.focused_managed)
        for (const auto item : focus_items_) ui.menu_item_set_enabled(item, wanted.focused_managed);
    if (!shown || shown->has_focus != wanted.has_focus) {
        if (toggle_item_) ui.menu_item_set_enabled(*toggle_item_, wanted.has_focus);
        if (copy_rule_item_) ui.menu_item_set_enabled(*copy_rule_item_, wanted.has_focus);
    }
    for (std::size_t i = 0; i < width_items_.size(); ++i) {
        const bool checked = wanted.widths_checked[i];
        // The index fits the old flags too, because a changed preset list goes through
        // rebuild_menu, which clears shown_items_.
        if (shown && shown->widths_checked[i] == checked) continue;
        ui.menu_item_set_state(width_items_[i].second, checked ? macos::menu_item_state::on : macos::menu_item_state::off);
    }
    // Has to follow the comparisons, since shown points into shown_items_.
    shown_items_ = std::move(wanted);
    refresh_label(*snapshot, state);
}

// Without a scale from the status item, the first screen's is used, and 1 when there are no
// screens.
double MenuBar::backing_scale() {
    if (const auto scale = ports_.ui().status_item_backing_scale(item_)) return *scale;
    const auto screens = ports_.displays().screens();
    return screens.empty() ? 1.0 : screens.front().backing_scale;
}

// Works in three steps: measure the descriptor and indicator pieces, join them into one row to get
// the image size, then place each piece and add the fill. Sizes and frames are in points; the
// pixel size is derived at the end.
std::optional<macos::LabelImage> MenuBar::draw_label(const config::InnerConfig& config,
                                                      const MenuBarState& state) {
    auto& ui = ports_.ui();
    const config::DecorationsOptions decorations = config.decorations.value_or(config::DecorationsOptions{});
    const config::MenubarOptions menu = decorations.menu.value_or(config::MenubarOptions{});
    const config::MenubarDescriptorOptions descriptor = menu.descriptor.value_or(config::MenubarDescriptorOptions{});
    const bool show = decorations.workspace_menu_status.value_or(true);

    std::vector<config::Color> colours;
    for (const auto& colour : config::OptionView(config).menubar_colors())
        if (colour_set(colour)) colours.push_back(colour);

    std::vector<Piece> descriptor_pieces;
    const auto style = descriptor.style.value_or(MenubarDescriptorStyle::Symbol);
    if (style == MenubarDescriptorStyle::Symbol || style == MenubarDescriptorStyle::Both) {
        const std::string symbol = descriptor.symbol.value_or("fish.fill");
        if (const auto size = ui.system_symbol_size(symbol)) {
            // Scales the symbol to the fixed height and keeps its proportions: 28 by 20 becomes
            // 19.6 by 14. A symbol of zero height gets a square instead of a division by zero.
            const double width = size->height > 0 ? size->width * kSymbolHeight / size->height : kSymbolHeight;
            macos::LabelElement element;
            element.kind = macos::LabelElement::Kind::Symbol;
            element.content = symbol;
            element.tint_white = !colours.empty();
            descriptor_pieces.push_back({element, {width, kSymbolHeight}});
        } else {
            // The label is still drawn from whatever other pieces there are.
            spdlog::warn("unable to load menu bar descriptor symbol symbol={}", symbol);
        }
    }
    if (style == MenubarDescriptorStyle::Text || style == MenubarDescriptorStyle::Both) {
        macos::LabelElement element;
        element.content = descriptor.text.value_or("VW");
        element.font = macos::Font{kMenuBarFontSize, false, true};
        descriptor_pieces.push_back({element, ui.measure_text(element.content, element.font)});
    }

    std::vector<Piece> indicator_pieces;
    if (show) {
        const auto indicator = indicator_style(menu.indicator);
        const double font_size =
            indicator_font_size(menu.indicator ? menu.indicator->font_size : std::nullopt);
        for (auto& label : indicator_labels(indicator, state.indices, state.active_index)) {
            macos::LabelElement element;
            element.content = std::move(label.text);
            element.font = macos::Font{font_size, label.bold, false};
            indicator_pieces.push_back({element, ui.measure_text(element.content, element.font)});
        }
    }

    // One horizontal row: the descriptor's stack and the indicator's, flipped on demand.
    std::vector<Piece> row = descriptor_pieces;
    row.insert(row.end(), indicator_pieces.begin(), indicator_pieces.end());
    // Swaps the two groups as wholes; the order inside each one stays.
    if (menu.orientation == MenubarOrientation::Flipped) {
        row = indicator_pieces;
        row.insert(row.end(), descriptor_pieces.begin(), descriptor_pieces.end());
    }
    double width = 0;
    double height = 0;
    for (const auto& piece : row) {
        width += piece.size.width;
        height = std::max(height, piece.size.height);
    }
    // Spacing goes between pieces, not after the last: widths 10, 12 and 8 give 30 plus two gaps
    // of 5, so 40. The check for an empty row keeps size() - 1 from wrapping around.
    if (!row.empty()) width += kStackSpacing * static_cast<double>(row.size() - 1);
    height = std::min(height, ui.status_bar_thickness());
    // An empty row has no width, so this is where a label with nothing to show ends.
    if (width <= 0 || height <= 0) return std::nullopt;

    macos::LabelImage image;
    image.size = {width, height};
    const double scale = backing_scale();
    // Rounds to whole pixels: 40.3 points at scale 2 are 80.6, so 81 pixels.
    image.pixel_width = static_cast<int>(std::lround(width * scale));
    image.pixel_height = static_cast<int>(std::lround(height * scale));
    double x = 0;
    for (auto& piece : row) {
        // Centres the piece vertically. One taller than the status bar gets a negative offset and
        // sticks out equally at both ends: 24 in a height of 22 starts at -1.
        piece.element.frame = {{x, (height - piece.size.height) / 2}, piece.size};
        image.elements.push_back(piece.element);
        x += piece.size.width + kStackSpacing;
    }
    if (!colours.empty()) {
        // AppKit draws a template image from its alpha channel alone, which would lose the fill
        // colours.
        image.is_template = false;
        for (const auto& colour : colours)
            image.fill_colors.push_back({colour.red, colour.green, colour.blue, 1});
        image.fill_angle = menu.angle.value_or(90);
    }
    return image;
}

void MenuBar::refresh_label(const config::InnerConfig& config, const MenuBarState& state) {
    const bool show = !config.decorations || config.decorations->workspace_menu_status.value_or(true);
    // With the indicator hidden, the indices are empty and the active index is 0, so switching
    // workspaces leaves this value equal and causes no redraw.
    DrawnLabel wanted{show ? state.indices : std::vector<std::uint32_t>{}, show,
                      show ? state.active_index : 0};
    if (drawn_ && *drawn_ == wanted) return;

    MenuBarState shown = state;
    shown.indices = wanted.indices;
    const auto image = draw_label(config, shown);
    auto& ui = ports_.ui();
    if (!ui.status_item_has_button(item_)) {
        spdlog::warn("unable to update menu bar: status item has no button");
        // drawn_ keeps its old value here, so the next refresh tries again.
        return;
    }
    ui.status_item_set_image(item_, image);
    if (!image) {
        // An empty label collapses the item to no width; the other branch restores the variable
        // length once there is an image again.
        ui.status_item_set_length(item_, 0);
    } else {
        ui.status_item_set_image_position(item_, kImageOnly);
        ui.status_item_set_tool_tip(item_, kToolTip);
        ui.status_item_set_length(item_, kVariableLength);
    }
    drawn_ = std::move(wanted);
}

}  // namespace korvix_engine::platform
