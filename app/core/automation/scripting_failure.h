#pragma once
// The error a script command reports back: an Apple Event error number and a
// message in the interface language of the moment.

#include <string>

namespace korvix_app::automation {

struct ScriptingFailure {
    static constexpr int missingParameter = -1701;
    static constexpr int wrongType = -1703;
    static constexpr int noSuchObject = -1728;
    static constexpr int eventFailed = -10000;

    int number = eventFailed;
    std::string message;

    // Each built anew, so the message follows the language in use.
    static ScriptingFailure noProfile();
    static ScriptingFailure ambiguousProfile();
    static ScriptingFailure notManaging();
    static ScriptingFailure invalidLayout();
    // A display id that is well formed but names no display Korvix knows.
    static ScriptingFailure unknownDisplay();
    static ScriptingFailure unsupportedLayout();
    static ScriptingFailure noDesk();
    static ScriptingFailure nothingApplied();
    static ScriptingFailure hasDesk();
    static ScriptingFailure noWindowsToCapture();

    friend bool operator==(const ScriptingFailure&, const ScriptingFailure&) = default;
};

}  // namespace korvix_app::automation
