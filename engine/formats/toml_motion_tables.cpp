/*
 * Fills the swipe, drag and padding structs by handing constant key lists to read_record. A row
 * joins a key name to a reader and the member it sets, and the row order is also the order of the
 * array form. The gesture and scroll readers stand above the swipe list, which takes them as
 * template arguments. A failure inside a nested table is passed up unchanged, so it keeps the
 * inner key path.
 */
#include "engine/formats/toml_motion_tables.h"

#include "engine/formats/toml_config_values.h"

namespace korvix_engine::formats {
namespace {

using namespace config;

constexpr TomlKey<GestureOptions> kGestureKeys[] = {
    {"fingers_count", read_into<&GestureOptions::fingers_count, read_u64>},
    {"direction", read_into<&GestureOptions::direction, read_swipe_direction>},
    {"vertical", read_into<&GestureOptions::vertical, read_bool>},
};
// The array form needs all three values, so one with two fails on its length; the table form may
// omit any key.
constexpr TomlRecord<GestureOptions> kGesture{"GestureOptions", kGestureKeys, 3};
TomlRead<GestureOptions> read_gesture(const TomlField& f) { return read_record(f, kGesture); }

// The array form may leave the two modifiers off the end.
constexpr TomlKey<ScrollOptions> kScrollKeys[] = {
    {"window_step", read_into<&ScrollOptions::window_step, read_bool>},
    {"modifier", read_into<&ScrollOptions::modifier, read_modifier_mask>},
    {"vertical_modifier", read_into<&ScrollOptions::vertical_modifier, read_modifier_mask>},
};
// [true] is enough and leaves both modifiers as the record had them, while [] fails on its length.
constexpr TomlRecord<ScrollOptions> kScroll{"ScrollOptions", kScrollKeys, 1};
TomlRead<ScrollOptions> read_scroll(const TomlField& f) { return read_record(f, kScroll); }

constexpr TomlKey<SwipeOptions> kSwipeKeys[] = {
    {"sensitivity", read_into<&SwipeOptions::sensitivity, read_f64>},
    {"deceleration", read_into<&SwipeOptions::deceleration, read_f64>},
    {"continuous", read_into<&SwipeOptions::continuous, read_bool>},
    {"snap", read_into<&SwipeOptions::snap, read_bool>},
    {"gesture", read_into<&SwipeOptions::gesture, read_gesture>},
    {"scroll", read_into<&SwipeOptions::scroll, read_scroll>},
};
constexpr TomlRecord<SwipeOptions> kSwipe{"SwipeOptions", kSwipeKeys, 6};

// The array form may leave the modifier off.
constexpr TomlKey<DragOptions> kDragKeys[] = {
    {"modifier", read_into<&DragOptions::modifier, read_modifier_mask>},
};
// With nothing required, [] reads as an untouched DragOptions.
constexpr TomlRecord<DragOptions> kDrag{"DragOptions", kDragKeys, 0};

// The array order is top, bottom, left, right: [1, 2, 3, 4] puts 2 at the bottom and 4 on the
// right.
constexpr TomlKey<PaddingOptions> kPaddingKeys[] = {
    {"top", read_into<&PaddingOptions::top, read_u16>},
    {"bottom", read_into<&PaddingOptions::bottom, read_u16>},
    {"left", read_into<&PaddingOptions::left, read_u16>},
    {"right", read_into<&PaddingOptions::right, read_u16>},
};
constexpr TomlRecord<PaddingOptions> kPadding{"PaddingOptions", kPaddingKeys, 4};

}  // namespace

TomlRead<SwipeOptions> read_swipe(const TomlField& field) { return read_record(field, kSwipe); }
TomlRead<DragOptions> read_drag(const TomlField& field) { return read_record(field, kDrag); }
TomlRead<PaddingOptions> read_padding(const TomlField& field) { return read_record(field, kPadding); }

}  // namespace korvix_engine::formats
