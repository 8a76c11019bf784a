/*
 * Builds each record from all zeros, then sets its fixed bytes and the window id, which both kinds
 * keep in the same place.
 */
#include "engine/manager/event_record.h"

namespace korvix_engine::manager {

namespace {

void put_window_id(EventRecord& record, macos::WindowId window) {
    // Lowest byte first on any machine: window 0x01020304 fills 0x3c to 0x3f with 04 03 02 01.
    for (int i = 0; i < 4; ++i) record[0x3c + i] = static_cast<std::uint8_t>(window >> (8 * i));
}

}  // namespace

EventRecord key_window_record(macos::WindowId window, std::uint8_t step) {
    EventRecord record{};
    record[0x04] = 0xf8;
    record[0x08] = step;
    for (int i = 0; i < 16; ++i) record[0x20 + i] = 0xff;
    record[0x3a] = 0x10;
    put_window_id(record, window);
    return record;
}

EventRecord focus_record(macos::WindowId window, std::uint8_t hand_over) {
    EventRecord record{};
    record[0x04] = 0xf8;
    record[0x08] = 0x0d;
    put_window_id(record, window);
    record[0x8a] = hand_over;
    return record;
}

}  // namespace korvix_engine::manager
