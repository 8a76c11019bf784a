#pragma once
// The engine's live options: one shared handle, config::Config, that every
// system reads. Copies of a handle share one cell holding the current snapshot
// of the option model; a reload builds a complete new snapshot and swaps it in,
// so readers never see a half-updated configuration and never wait for a writer.
// Reading and reloading from TOML: option_loading.h, in the formats library.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/option_view.h"

namespace korvix_engine::config {

class Config {
public:
    // A handle with its own cell, holding `inner` (by default every table unset).
    explicit Config(InnerConfig inner = {});

    // The current snapshot; it stays valid for as long as the caller holds it.
    std::shared_ptr<const InnerConfig> snapshot() const;
    // Swaps a new snapshot in for every copy of this handle; the previous one is
    // freed when its last reader lets go.
    void replace(InnerConfig inner) const;

    // The accessors of OptionView, each on the snapshot current at the call.
    MainOptions options() const;
    CenterMode center_mode() const;
    Color border_color() const;
    double border_width() const;
    double border_opacity() const;
    BorderRadiusSetting border_radius_setting(unsigned macos_major_version) const;
    EdgePadding padding() const;
    std::uint16_t sliver_width() const;
    double animation_speed() const;
    double window_hidden_ratio() const;
    std::optional<double> new_window_width_ratio() const;
    bool window_resize_cycle() const;
    bool virtual_workspace_animations() const;
    bool create_virtual_workspace_automatically() const;
    std::optional<std::uint16_t> menubar_height() const;
    std::optional<ModifierMask> mouse_resize_modifier() const;
    std::vector<double> preset_stack_heights() const;
    bool continuous_swipe() const;
    bool swipe_gesture_vertical() const;
    bool scroll_window_step() const;
    bool workspace_popup_status() const;
    std::vector<Color> menubar_colors() const;
    Color dim_color() const;
    std::optional<float> dim_opacity(bool dark_appearance) const;
    std::vector<WindowParams> find_window_params(std::string_view title, std::string_view bundle_id,
                                                 std::optional<std::string_view> role,
                                                 std::optional<std::string_view> subrole) const;
    bool bundle_has_window_params(std::optional<std::string_view> bundle_id) const;

private:
    struct Cell;

    template <class Read>
    auto read(Read&& accessor) const {
        const std::shared_ptr<const InnerConfig> current = snapshot();
        return accessor(OptionView(*current));
    }

    std::shared_ptr<Cell> cell_;
};

}  // namespace korvix_engine::config
