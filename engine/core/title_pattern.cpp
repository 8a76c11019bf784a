/*
 * Compiles window-title patterns with RE2 under a memory limit and searches titles with them,
 * treating an object without a compiled form as the empty pattern.
 */
#include "engine/core/title_pattern.h"

#include <re2/re2.h>

namespace korvix_engine::config {

korvix::Result<TitlePattern> TitlePattern::compile(std::string_view pattern) {
    RE2::Options options;
    options.set_log_errors(false);
    options.set_max_mem(kMaxCompiledBytes);
    auto compiled = std::make_shared<const RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
    // RE2 does not throw on a bad pattern; the object has to be asked whether it compiled before
    // it is used.
    if (compiled->ok()) return TitlePattern(std::move(compiled));
    if (compiled->error_code() == RE2::ErrorPatternTooLarge) {
        return korvix::fail("Compiled regex exceeds size limit of " + std::to_string(kMaxCompiledBytes) + " bytes.");
    }
    return korvix::fail(compiled->error());
}

bool TitlePattern::finds_match_in(std::string_view title) const {
    // A default-constructed pattern holds no compiled form, and the dereference below would be
    // invalid.
    if (!compiled_) return true;
    return RE2::PartialMatch(re2::StringPiece(title.data(), title.size()), *compiled_);
}

const std::string& TitlePattern::pattern() const {
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    return compiled_ ? compiled_->pattern() : empty;
}

}  // namespace korvix_engine::config
