#pragma once
// Parked frames: the frames that the windows the engine arranges had before it
// first arranged them, kept in "<stem>.parked.json" beside the configuration so
// that they outlive a crash. The next engine hands each record back to the
// same window (same window id, same process) when it comes under management.
//
// File form, compact, sorted by window id:
//   [{"windowId":120,"pid":501,"x":0,"y":25,"width":800,"height":600}]

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/core/geometry.h"

namespace korvix_engine::formats {

struct ParkedFrame {
    std::int32_t window_id = 0;
    std::int32_t pid = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const ParkedFrame&, const ParkedFrame&) = default;
};

// Window id → its record.
using ParkedFrames = std::map<std::int32_t, ParkedFrame>;

// "engine-config.json" → "engine-config.parked.json".
std::filesystem::path parked_path_for(const std::filesystem::path& config_path);

// The file's text for records in the given order.
std::string parked_frames_to_json(std::span<const ParkedFrame> records);
// Records in file order. Accepts white space, keys in any order, unknown keys
// and a record written as an array of its six values; a missing or repeated
// key, a value that is not a 32-bit integer, or anything but an array of
// records refuses the whole text.
korvix::Result<std::vector<ParkedFrame>> parse_parked_frames(std::string_view text);

// The records of the file by window id, the later of two equal ids winning.
// A missing, unreadable or malformed file gives none, silently.
ParkedFrames load_parked_frames(const std::filesystem::path& path);

// The record's rectangle with its corners in order (a negative width or height
// spans to the left of or above the recorded corner).
core::Rect parked_rect(const ParkedFrame& record);

// The record of a window coming under management, taken out of `parked` so it
// is used once: only when the window's process (read only when a record
// exists; none when it cannot be read) matches the record's. A mismatch keeps
// the record.
std::optional<core::Rect> take_parked_frame(ParkedFrames& parked, std::int32_t window_id,
                                              const std::function<std::optional<std::int32_t>()>& read_pid);

// The record of a managed window from its saved frame.
ParkedFrame parked_frame_for(std::int32_t window_id, std::int32_t pid, const core::Rect& saved);

// The records to keep: the managed windows' own, then each record read at
// start-up that no window has claimed yet while its process still runs, so a
// second crash before those windows come back loses nothing.
std::vector<ParkedFrame> with_unclaimed_records(std::vector<ParkedFrame> managed, const ParkedFrames& unclaimed,
                                                const std::function<bool(std::int32_t)>& process_running);

// Whether a process with this id exists (one of another user counts).
bool process_is_running(std::int32_t pid);

// The process-wide copy of the last recorded list, for the fatal-error hook
// (which runs on any thread and must never wait) and the exit teardown. Each
// change makes a new version; the file is written for a version, one writer at
// a time, so a write made for a list that has changed since writes nothing and
// can never replace the file of a newer one, whichever thread runs it.
class ParkedFrameList {
public:
    // Returns the new version.
    std::uint64_t replace(std::vector<ParkedFrame> records);
    // A copy, or none when another thread holds the list right now.
    std::optional<std::vector<ParkedFrame>> try_copy() const;
    // Drops the records of the given windows; returns what remains.
    std::vector<ParkedFrame> remove_windows(std::span<const std::int32_t> window_ids);
    // Writes the records to the file (see store_parked_frames) while they are
    // still those of `version`; otherwise leaves the file as it is.
    korvix::Status store_version(const std::filesystem::path& path, std::uint64_t version);
    // Writes the records as they are now.
    korvix::Status store(const std::filesystem::path& path);

private:
    mutable std::mutex mutex_;
    std::vector<ParkedFrame> records_;
    std::uint64_t version_ = 0;
    std::mutex file_mutex_;  // held for a whole write, never by the fatal-error hook
};

ParkedFrameList& process_parked_frames();

// Keeps the parked-frames file in step with the managed windows. Writes only when the list changed since its last run, field by field.
class ParkedFrameRecorder {
public:
    // A write of the file, to run now or on another thread.
    using FileWrite = std::function<void()>;
    // Runs the write, or hands it to another thread.
    using WriteRunner = std::function<void(FileWrite)>;

    // No path: recording is off.
    explicit ParkedFrameRecorder(std::optional<std::filesystem::path> path,
                                 ParkedFrameList& shared = process_parked_frames());

    // `records`: one per recorded window, in strip order. Sorts them by window
    // id, publishes them to the shared list and writes the file (deleting it
    // when there are none), through `run` when given, else at once. A failed
    // write is logged as a warning and not retried until the list changes again.
    void record(std::vector<ParkedFrame> records, const WriteRunner& run = {});

private:
    std::optional<std::filesystem::path> path_;
    ParkedFrameList& shared_;
    std::optional<std::vector<ParkedFrame>> previous_;
};

// Writes the records to the file, or deletes it (a missing file is fine) when
// there are none.
korvix::Status store_parked_frames(const std::filesystem::path& path, std::span<const ParkedFrame> records);

// At exit, after windows were put back: forgets the records of the windows
// that really were put back and keeps the rest on file for the next start, so
// that a window the engine could not restore still can be.
korvix::Status release_restored_frames(const std::filesystem::path& path, ParkedFrameList& shared,
                                       std::span<const std::int32_t> restored_window_ids);

}  // namespace korvix_engine::formats
