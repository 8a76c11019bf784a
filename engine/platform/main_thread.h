#pragma once
// The engine's main thread, recorded once during platform start-up: AppKit work
// (alerts, windows) refuses to run anywhere else.

namespace korvix_engine::platform {

void record_main_thread();
// True on the recorded thread; false before any thread was recorded.
bool is_main_thread();

}  // namespace korvix_engine::platform
