/*
 * Lists a connection's windows on the given Spaces in two steps: one call fetches the window ids,
 * a second fetches their records, and a pure bit test on each record decides which ids stay. No
 * state is kept between calls. The two steps fail differently, so a caller has to handle both an
 * error and a successful but empty list.
 */
#include "engine/manager/window_query.h"

#include "base/spdlog.h"

namespace korvix_engine::manager {

namespace {

constexpr std::string_view kIterator = "korvix_engine::manager::window_iterator_for_connection";
constexpr std::uint32_t kQueryOptions = 7;

constexpr std::uint64_t kAttributeVisible = 0x2;
constexpr std::uint64_t kTagOnSpace = 0x0400000000000000;
constexpr std::uint64_t kTagDocument = 0x1;
constexpr std::uint64_t kTagsDocumentPair = 0x80000002;
constexpr std::uint64_t kTagsSpaceRelated = 0x1300000000000000;

// The pair counts only when both bits are set: tags 0x80000002 pass, while 0x2 alone fails. Bit
// 0x1 is enough by itself.
bool document_like(std::uint64_t tags) {
    return (tags & kTagDocument) || (tags & kTagsDocumentPair) == kTagsDocumentPair;
}

}  // namespace

bool keeps_window(const macos::WindowQueryRecord& record) {
    const bool rule_a = record.parent_id == 0 &&
                        ((record.attributes & kAttributeVisible) || (record.tags & kTagOnSpace)) &&
                        document_like(record.tags);
    // Attributes of 0 or 1 mean the visible bit 0x2 is clear. Any one bit of the Space-related
    // mask suffices.
    const bool rule_b = (record.attributes == 0 || record.attributes == 1) &&
                        (record.tags & kTagsSpaceRelated) && document_like(record.tags);
    return rule_a || rule_b;
}

platform::EngineResult<std::vector<macos::WindowId>> window_iterator_for_connection(
    macos::WindowServerPort& window_server, macos::ConnectionId connection,
    std::span<const macos::SpaceId> spaces, macos::ConnectionId owner) {
    const auto windows =
        window_server.copy_windows_with_options_and_tags(connection, owner, spaces, kQueryOptions, 0, 0);
    if (!windows)
        return korvix::fail(platform::EngineError::invalid_input(
            std::string(kIterator) + ": nullptr returned from SLSCopyWindowsWithOptionsAndTags."));
    if (windows->empty())
        return korvix::fail(platform::EngineError::not_found(std::string(kIterator) + ": zero windows returned"));

    std::vector<macos::WindowId> kept;
    const auto records = window_server.query_windows(connection, *windows);
    // A failed record query gives an empty success, not an error.
    if (!records) return kept;
    for (const auto& record : *records) {
        spdlog::trace("id: {} parent: {} tags: {:#x} attributes: {:#x}", record.window_id, record.parent_id,
                      record.tags, record.attributes);
        if (keeps_window(record)) kept.push_back(record.window_id);
    }
    return kept;
}

}  // namespace korvix_engine::manager
