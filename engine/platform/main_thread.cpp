/*
 * Holds the recorded thread's id in an atomic, so is_main_thread can be called on one thread while
 * another is still recording.
 */
#include "engine/platform/main_thread.h"

#include <atomic>
#include <thread>

namespace korvix_engine::platform {

namespace {
std::atomic<std::thread::id> main_thread_id{};
}

void record_main_thread() { main_thread_id.store(std::this_thread::get_id()); }

bool is_main_thread() {
    const auto recorded = main_thread_id.load();
    return recorded != std::thread::id{} && recorded == std::this_thread::get_id();
}

}  // namespace korvix_engine::platform
