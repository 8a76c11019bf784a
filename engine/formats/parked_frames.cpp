/*
 * Stores window frames as JSON and hands them back on a later run. Records flow from
 * ParkedFrameRecorder::record into a ParkedFrameList, which numbers each change, and from there to
 * store_parked_frames, which writes or deletes the file. At start-up load_parked_frames reads it
 * into a map that take_parked_frame empties window by window. Writing and reading share one pair
 * of tables, so the two directions agree on keys. The list is shared between threads under two
 * mutexes, with file_mutex_ taken before mutex_ where both are needed.
 */
#include "engine/formats/parked_frames.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <system_error>

#include "base/os_error.h"
#include "base/spdlog.h"
#include "engine/formats/atomic_write.h"
#include "engine/formats/file_bytes.h"
#include "base/json/decode.h"
#include "base/json/reader.h"
#include "base/json/writer.h"

namespace korvix_engine::formats {

namespace {

constexpr std::array<std::string_view, 6> kFields = {"windowId", "pid", "x", "y", "width", "height"};
// The six low bits of `required` mark every field as needed, bit i standing for kFields[i]; a new
// required field needs its bit here and a larger array length.
constexpr korvix::json::RecordShape kParkedFrameShape = {
    .name = "ParkedFrame",
    .fields = kFields,
    .required = 0b111111,
    .min_array_length = 6,
    .unknown = korvix::json::UnknownFields::Skip,
};

// Runs parallel to kFields: entry i is the member that key i fills and is written from, so index 4
// is "width" and ParkedFrame::width. Reordering one table without the other would silently swap
// values.
std::int32_t ParkedFrame::*const kMembers[] = {&ParkedFrame::window_id, &ParkedFrame::pid, &ParkedFrame::x,
                                               &ParkedFrame::y,         &ParkedFrame::width, &ParkedFrame::height};

korvix::json::Decoded<ParkedFrame> read_parked_frame(const korvix::json::Node& node) {
    ParkedFrame record;
    auto read = korvix::json::read_record(node, kParkedFrameShape, [&](std::size_t index, const korvix::json::Node& value) {
        auto number = korvix::json::read_i32(value);
        if (!number) return korvix::json::DecodeStatus(korvix::fail(std::move(number).error()));
        record.*kMembers[index] = *number;
        return korvix::json::DecodeStatus();
    });
    if (!read) return korvix::fail(std::move(read).error());
    return record;
}

}  // namespace

std::filesystem::path parked_path_for(const std::filesystem::path& config_path) {
    return std::filesystem::path(config_path).replace_extension("parked.json");
}

std::string parked_frames_to_json(std::span<const ParkedFrame> records) {
    std::string text;
    korvix::json::StringSink sink(text);
    korvix::json::Writer writer(sink, korvix::json::Layout::Compact);
    writer.begin_array();
    for (const ParkedFrame& record : records) {
        writer.begin_object();
        for (std::size_t i = 0; i < kFields.size(); ++i) {
            writer.key(kFields[i]);
            writer.number(static_cast<std::int64_t>(record.*kMembers[i]));
        }
        writer.end_object();
    }
    writer.end_array();
    return text;
}

korvix::Result<std::vector<ParkedFrame>> parse_parked_frames(std::string_view text) {
    auto document = korvix::json::parse_document(text);
    if (!document) return korvix::fail(document.error().text());
    if (!document->is_array()) return korvix::fail(korvix::json::invalid_type(*document, "a sequence").text());
    std::vector<ParkedFrame> records;
    records.reserve(document->items.size());
    for (const korvix::json::Node& item : document->items) {
        auto record = read_parked_frame(item);
        if (!record) return korvix::fail(record.error().text());
        records.push_back(*record);
    }
    return records;
}

ParkedFrames load_parked_frames(const std::filesystem::path& path) {
    ParkedFrames parked;
    auto bytes = read_file_bytes(path);
    if (!bytes) return parked;
    auto records = parse_parked_frames(*bytes);
    if (!records) return parked;
    for (const ParkedFrame& record : *records) parked[record.window_id] = record;
    return parked;
}

core::Rect parked_rect(const ParkedFrame& record) {
    // With x = 100 and width = -30 the far edge is 70, so min and max give 70 to 100; y is treated
    // the same way.
    const std::int32_t far_x = core::add_sat(record.x, record.width);
    const std::int32_t far_y = core::add_sat(record.y, record.height);
    return {{std::min(record.x, far_x), std::min(record.y, far_y)},
            {std::max(record.x, far_x), std::max(record.y, far_y)}};
}

std::optional<core::Rect> take_parked_frame(ParkedFrames& parked, std::int32_t window_id,
                                              const std::function<std::optional<std::int32_t>()>& read_pid) {
    auto found = parked.find(window_id);
    if (found == parked.end()) return std::nullopt;
    auto pid = read_pid();
    if (!pid || *pid != found->second.pid) return std::nullopt;
    // Computed before erase(), which invalidates `found`.
    core::Rect rect = parked_rect(found->second);
    parked.erase(found);
    return rect;
}

ParkedFrame parked_frame_for(std::int32_t window_id, std::int32_t pid, const core::Rect& saved) {
    return {window_id, pid, saved.min.x, saved.min.y, core::width_of(saved), core::height_of(saved)};
}

std::vector<ParkedFrame> with_unclaimed_records(std::vector<ParkedFrame> managed, const ParkedFrames& unclaimed,
                                                const std::function<bool(std::int32_t)>& process_running) {
    for (const auto& [id, record] : unclaimed) {
        const std::int32_t window_id = id;  // the fuzzers' compiler cannot capture a structured binding
        const bool owned = std::any_of(managed.begin(), managed.end(),
                                       [&](const ParkedFrame& kept) { return kept.window_id == window_id; });
        // Ids in `unclaimed` are unique map keys, so a record appended here cannot clash with a
        // later one; process_running is asked only about records no managed window owns.
        if (!owned && process_running(record.pid)) managed.push_back(record);
    }
    return managed;
}

bool process_is_running(std::int32_t pid) {
    // Signal 0 delivers nothing and only checks the target. The pid > 0 test is needed because
    // kill() takes 0 and negative values as process groups, which could make such a record look
    // alive. EPERM means the process exists but may not be signalled.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

std::uint64_t ParkedFrameList::replace(std::vector<ParkedFrame> records) {
    std::lock_guard lock(mutex_);
    records_.swap(records);
    return ++version_;
}

std::optional<std::vector<ParkedFrame>> ParkedFrameList::try_copy() const {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return std::nullopt;
    return records_;
}

std::vector<ParkedFrame> ParkedFrameList::remove_windows(std::span<const std::int32_t> window_ids) {
    std::lock_guard lock(mutex_);
    std::erase_if(records_, [&](const ParkedFrame& record) {
        return std::find(window_ids.begin(), window_ids.end(), record.window_id) != window_ids.end();
    });
    // Raised even when nothing matched, so writes queued for the earlier version are dropped.
    ++version_;
    return records_;
}

korvix::Status ParkedFrameList::store_version(const std::filesystem::path& path, std::uint64_t version) {
    std::lock_guard writing(file_mutex_);
    std::vector<ParkedFrame> records;
    {
        // The check is made while file_mutex_ is held, so a write that waited its turn sees the
        // latest number: a write for version 4 that gets here after replace() returned 5 ends as a
        // success without touching the file. mutex_ is released before the disk work, so replace()
        // and try_copy() do not wait for it.
        std::lock_guard lock(mutex_);
        if (version != version_) return {};  // a newer list has its own write
        records = records_;
    }
    return store_parked_frames(path, records);
}

korvix::Status ParkedFrameList::store(const std::filesystem::path& path) {
    std::uint64_t version = 0;
    {
        std::lock_guard lock(mutex_);
        version = version_;
    }
    return store_version(path, version);
}

ParkedFrameList& process_parked_frames() {
    static ParkedFrameList list;
    return list;
}

ParkedFrameRecorder::ParkedFrameRecorder(std::optional<std::filesystem::path> path, ParkedFrameList& shared)
    : path_(std::move(path)), shared_(shared) {}

void ParkedFrameRecorder::record(std::vector<ParkedFrame> records, const WriteRunner& run) {
    if (!path_) return;
    std::stable_sort(records.begin(), records.end(),
                     [](const ParkedFrame& a, const ParkedFrame& b) { return a.window_id < b.window_id; });
    // previous_ starts without a value, so the first call differs from any list, even an empty
    // one; an empty first list thus deletes a file left by an earlier run.
    if (previous_ == records) return;
    const std::uint64_t version = shared_.replace(records);
    previous_ = std::move(records);
    // Holds its own copy of the path but a reference to the list, so a deferred write may outlive
    // the recorder but not the list.
    FileWrite write = [path = *path_, &shared = shared_, version] {
        if (auto stored = shared.store_version(path, version); !stored)
            spdlog::warn("could not record parked windows: {}", stored.error().message);
    };
    if (run) {
        run(std::move(write));
    } else {
        write();
    }
}

korvix::Status store_parked_frames(const std::filesystem::path& path, std::span<const ParkedFrame> records) {
    if (!records.empty()) return write_atomically(path, parked_frames_to_json(records));
    std::error_code error;
    // remove() reports a missing file by returning false with no error code, so only real failures
    // reach the check.
    std::filesystem::remove(path, error);
    if (error) return korvix::fail(korvix::os_error_text(error.value()));
    return {};
}

korvix::Status release_restored_frames(const std::filesystem::path& path, ParkedFrameList& shared,
                                       std::span<const std::int32_t> restored_window_ids) {
    // A newer version than any write still waiting: those write nothing now.
    shared.remove_windows(restored_window_ids);
    return shared.store(path);
}

}  // namespace korvix_engine::formats
