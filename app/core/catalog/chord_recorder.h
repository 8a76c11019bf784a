#pragma once
// Turns one key press of the chord recorder into a chord, a refusal, or the
// signal to stop recording.

#include <cstdint>
#include <string>
#include <variant>

namespace korvix_app::catalog {

struct ChordRecording {
    enum class Issue { needsModifier, unsupportedKey };
    struct Chord {
        std::string serialized;
        friend bool operator==(const Chord&, const Chord&) = default;
    };
    struct Invalid {
        Issue issue;
        friend bool operator==(const Invalid&, const Invalid&) = default;
    };
    struct Cancel {
        friend bool operator==(const Cancel&, const Cancel&) = default;
    };

    std::variant<Chord, Invalid, Cancel> value;
    friend bool operator==(const ChordRecording&, const ChordRecording&) = default;
};

class ChordRecorder {
public:
    ChordRecorder() = delete;

    // A key-down's virtual key code and the modifier keys held with it.
    static ChordRecording interpret(std::uint16_t keyCode, bool control, bool option, bool command, bool shift);
};

}  // namespace korvix_app::catalog
