#pragma once
// The steps of a walk: whatever a user or a script does to the engine and the
// desktop, one line of text each, drawn from a seed. A step names windows by
// what it looks for ("focused", "#3": the fourth window by id, counting round),
// found when it runs, so that one list of steps means the same in process and
// from outside.
//
//   key ctrl+alt+h                     a chord on the keyboard
//   request set-layout {"mode":"grid","slots":2}   a socket action with its arguments
//   swipe -0.35                        three fingers sideways, in trackpad widths
//   pause                              the pause chord, then again
//   display                            a 1920 x 1080 display plugged in right of the first, or unplugged
//   display add 2560x1440 left         a display plugged in beside the last one (left, right, above)
//   display remove [keep-spaces]       the last display plugged in unplugged; its Spaces join another or go with it
//   display reconnect                  the display unplugged last plugged back
//   open @2 [X,Y,W,H]                  a window of the third application, with a frame or where it opens
//   close #3 | close focused           a window closed
//   close-gliding ctrl+alt+l           a chord that glides the strip, and the focused window closed on the way
//   tab add|select|close #3            a native tab added to a window, brought forward, closed
//   drag #3 DX,DY,DW,DH                the user moves and sizes a window by that much; "left-edge" and
//                                      "right-edge" name a window hanging off its display's edge
//   space create | space switch | space move #3   a Space added to the first display, the next shown,
//                                      a window moved to the next Space of all
//   full-screen #3 on|off              a window into native full screen or out
//   minimize #3 | deminimize #3        minimised, or a minimised window brought back
//   hide @2 | unhide @2                an application hidden or shown
//   desk #1,#4:stack:0.5;#2            the windows arranged as a desk: columns, layout, width share

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/walk/observation.h"

namespace korvix::walk {

enum class StepKind : std::uint8_t {
    Key,
    Request,
    Swipe,
    PauseRoundTrip,
    Display,  // text: "toggle", "add", "remove", "reconnect"
    Open,
    Close,
    CloseGliding,
    Tab,   // text: "add", "select", "close"
    Drag,
    Space,  // text: "create", "switch", "move"
    FullScreen,
    Minimize,
    Deminimize,
    Hide,
    Unhide,
    Desk,
};

struct Step {
    StepKind kind = StepKind::Key;
    std::string text;         // Key, CloseGliding: the chord; Request: the action; Display, Tab, Space: what
    std::string args = "{}";  // Request: JSON arguments; Desk: the columns
    std::string target;       // a window ("focused", "#3", "left-edge", "right-edge") or an application ("@2")
    double dx = 0;            // Swipe
    std::optional<Box> frame;  // Open: its frame; Drag: the change; Display add: the size in w and h
    std::string side;         // Display add: "left", "right", "above"
    bool flag = false;        // Display remove: keeps its Spaces apart; FullScreen: on
    bool moves_focus = false;  // a focus or move chord
};

std::string describe(const Step& step);
// Reads a line describe wrote; throws std::invalid_argument for anything else.
Step parse_step(const std::string& line);

// The steps a seed draws.
std::vector<Step> draw_steps(std::uint64_t seed, std::size_t count);

// The desktop's chord for a binding ("ctrl + alt - h" → "ctrl+alt+h").
std::string desktop_chord(const std::string& binding);
std::string pause_chord();

}  // namespace korvix::walk
