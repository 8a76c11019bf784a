#pragma once
// A compiled window-title pattern. The pattern dialect has no look-around and no
// back-references and matches in linear time, so a hostile title cannot stall the
// engine. Compiled once; copies share the compiled form, and matching is safe from
// any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace re2 {
class RE2;
}

namespace korvix_engine::config {

class TitlePattern {
public:
    // The empty pattern, which matches every title.
    TitlePattern() = default;

    // Memory one compiled pattern may take. One limit for every place that
    // compiles title patterns, so they agree on what is accepted.
    static constexpr std::int64_t kMaxCompiledBytes = 1 << 20;

    // Default options: case-sensitive, not anchored. Fails with the pattern
    // engine's own text, or "Compiled regex exceeds size limit of <n> bytes."
    static korvix::Result<TitlePattern> compile(std::string_view pattern);

    // Whether the pattern finds a match anywhere in the title.
    bool finds_match_in(std::string_view title) const;
    const std::string& pattern() const;

private:
    explicit TitlePattern(std::shared_ptr<const re2::RE2> compiled) : compiled_(std::move(compiled)) {}
    std::shared_ptr<const re2::RE2> compiled_;
};

}  // namespace korvix_engine::config
