#pragma once
// The five-move tutorial. Whether the user made the current move is judged by
// comparing two snapshots of the strip, a baseline and the latest, never from
// key presses; the same judge serves the live engine state and the offline
// practice strip.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace korvix_app::engine_link {
struct EngineState;
}

namespace korvix_app::tutorial {

enum class TutorialMove : std::uint8_t { focus = 0, move = 1, resize = 2, stack = 3, tabs = 4 };

inline constexpr std::array<TutorialMove, 5> allTutorialMoves = {TutorialMove::focus, TutorialMove::move,
                                                                 TutorialMove::resize, TutorialMove::stack,
                                                                 TutorialMove::tabs};
std::optional<TutorialMove> tutorialMove(std::int64_t rawValue);
// English; also the localisation key.
std::string_view title(TutorialMove move);
// The bindable action whose chord the coach shows for the move.
std::string_view action(TutorialMove move);

// One snapshot of a strip.
struct TutorialObservation {
    std::optional<std::int64_t> focusedWindowID;
    std::vector<std::int64_t> order;           // the windows, column after column
    std::map<std::int64_t, double> lengths;    // each window's column length along the axis
    std::int64_t stackedGroups = 0;            // columns with more than one window
    std::int64_t tabbedGroups = 0;             // tabbed columns with more than one window

    // The visible columns of every display, by display and then in the order
    // the engine lists them, which is the strip's.
    static TutorialObservation make(const engine_link::EngineState& state);

    friend bool operator==(const TutorialObservation&, const TutorialObservation&) = default;
};

class TutorialProgress {
public:
    static constexpr double resizeThreshold = 24.0;

    std::int64_t currentIndex() const { return currentIndex_; }
    bool skipped() const { return skipped_; }
    // The move being taught; none when skipped or done.
    std::optional<TutorialMove> current() const;
    // A skipped tutorial is never finished.
    bool finished() const { return !skipped_ && currentIndex_ >= 5; }
    std::int64_t completedCount() const { return currentIndex_ < 5 ? currentIndex_ : 5; }

    // Feeds one snapshot; true when it completed the current move. The first
    // snapshot only sets the baseline; a change in the set of windows takes a
    // new baseline.
    bool observe(const TutorialObservation& observation);
    void skip() { skipped_ = true; }
    void restart() { *this = TutorialProgress(); }
    // The current move cannot be practised with the windows of the snapshot.
    bool needsMoreWindows(const TutorialObservation& observation) const;

    static bool completes(TutorialMove move, const TutorialObservation& old, const TutorialObservation& now);

    friend bool operator==(const TutorialProgress&, const TutorialProgress&) = default;

private:
    std::int64_t currentIndex_ = 0;
    bool skipped_ = false;
    std::optional<TutorialObservation> baseline_;
};

}  // namespace korvix_app::tutorial
