/*
 * Writes the last desk and its time as JSON, reads them back, and decides whether to replay them.
 * encoded() refuses a desk it could not write faithfully, while decode() gives nothing at the
 * first check that fails. The replay rule compares the saved time with the boot time, both as
 * wall-clock times.
 */
#include "app/core/desks/last_desk.h"

#include <chrono>
#include <cmath>

#include "app/core/coding/decoding.h"
#include "app/core/places/leftover_files.h"
#include "base/json/value.h"
#include "base/json/writer.h"

namespace korvix_app::desks {

namespace json = korvix::json;

namespace {

// Whole seconds and the fraction apart, so the fraction keeps its precision.
double secondsSince1970(runtime::WallTime time) {
    // Floor keeps the fraction from going negative before 1970: -0.25 s splits into -1 and 0.75.
    const auto whole = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch());
    return static_cast<double>(whole.count()) +
           std::chrono::duration<double>(time.time_since_epoch() - whole).count();
}

runtime::WallTime dateFromSeconds(double seconds) {
    const double whole = std::floor(seconds);
    return runtime::WallTime(std::chrono::duration_cast<runtime::WallTime::duration>(
        std::chrono::seconds(static_cast<std::int64_t>(whole)) +
        std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>(seconds - whole))));
}

bool containsNonFinite(const WorkDesk& desk) {
    for (const auto& display : desk.displays) {
        for (const auto& column : display.columns) {
            if (column.sizeRatio && !std::isfinite(*column.sizeRatio)) return true;
        }
    }
    return false;
}

}  // namespace

bool LastDesk::isLeftover(std::string_view name) { return places::isStagingCopyOf(name, fileName); }

korvix::Result<std::string> LastDesk::encoded() const {
    // JSON has no form for these; writing them would turn them into null.
    if (containsNonFinite(desk)) return korvix::fail("a column size is not a finite number");
    json::Object object;
    object.set("desk", desk.encode());
    object.set("savedAt", secondsSince1970(savedAt));
    return json::to_compact(json::Value(std::move(object)));
}

std::optional<LastDesk> LastDesk::decode(std::string_view bytes) {
    // The size is checked before parsing, so an oversized file costs no parse.
    if (bytes.size() > maxFileSize) return std::nullopt;
    auto document = coding::parseDocument(bytes);
    if (!document || !coding::expectObject(*document)) return std::nullopt;
    auto desk = coding::readRequiredField(*document, "desk", WorkDesk::decode);
    if (!desk) return std::nullopt;
    auto savedAt = coding::readRequiredField(*document, "savedAt", coding::readNumber);
    // The finite check is needed on its own, as NaN passes the comparison. The bound keeps the
    // cast to a 64-bit integer in dateFromSeconds() in range.
    if (!savedAt || !std::isfinite(*savedAt) || std::abs(*savedAt) > 1e11) return std::nullopt;
    if (!desk->validated()) return std::nullopt;
    return LastDesk{std::move(*desk), dateFromSeconds(*savedAt)};
}

bool LastDeskPolicy::shouldReplay(runtime::WallTime savedAt, std::optional<runtime::WallTime> bootedAt,
                                  bool enabled) {
    // An unknown boot time means no replay, and so does a boot at exactly the saved time.
    return enabled && bootedAt && *bootedAt > savedAt;
}

std::optional<runtime::WallTime> BootTime::fromTimeValue(std::int64_t seconds, std::int64_t microseconds) {
    if (seconds < 1) return std::nullopt;
    return runtime::WallTime(std::chrono::duration_cast<runtime::WallTime::duration>(
        std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds)));
}

}  // namespace korvix_app::desks
