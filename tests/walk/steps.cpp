/*
 * Draws the steps of a walk from a seed and turns each into a line of text and back. draw_steps
 * seeds a Draw, hands it the default chords and calls next once for each step; next picks a kind
 * by weight and fills in the fields that kind uses. describe writes a step as its line, and
 * parse_step rebuilds the step from it, largely through the builders next uses. What the line
 * leaves out, such as whether a chord moves the focus, is worked out again on reading, so the
 * words of a kind have to agree in describe and parse_step.
 */
#include "tests/walk/steps.h"

#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "engine/core/shortcut_table.h"

namespace korvix::walk {

namespace {

// The actions whose chords move the focus or the focused window: focus and
// swap in a direction or to a column, rows, the next display.
bool action_moves_focus(const std::string& action) {
    // The prefix has to stand at the start of the name, so "toggle-focus" does not count.
    return action.starts_with("focus-") || action.starts_with("move-") || action.starts_with("workspace-") ||
           action == "next-display";
}

// Every chord of every default binding but pause, which the walk presses in
// pairs, with whether it moves the focus.
const std::map<std::string, bool>& default_chords() {
    // Built on the first call and kept, so the references handed out stay valid. The map holds the
    // chords in text order, which settles the index each one gets in Draw::chords.
    static const std::map<std::string, bool> chords = [] {
        std::map<std::string, bool> all;
        for (const auto& [action, shortcut] : korvix_engine::core::default_shortcuts()) {
            if (action == "pause") continue;
            // A chord bound to two actions keeps the flag of the action met first, since emplace
            // leaves an existing key alone.
            for (const std::string& binding : shortcut.bindings())
                all.emplace(desktop_chord(binding), action_moves_focus(action));
        }
        return all;
    }();
    return chords;
}

// The chords that move the focus sideways or up and down: what starts a glide.
const std::vector<std::string>& gliding_chords() {
    static const std::vector<std::string> chords = {"ctrl+alt+h", "ctrl+alt+l", "ctrl+alt+cmd+left",
                                                    "ctrl+alt+cmd+right", "ctrl+alt+shift+h", "ctrl+alt+shift+l"};
    return chords;
}

Step key_step(const std::string& chord) {
    // A chord outside the default table still makes a step, one that counts as not moving the
    // focus. parse_step comes through here as well, because the line does not carry the flag.
    const auto found = default_chords().find(chord);
    Step step;
    step.kind = StepKind::Key;
    step.text = chord;
    step.moves_focus = found != default_chords().end() && found->second;
    return step;
}

Step request_step(std::string action, std::string args = "{}") {
    Step step;
    step.kind = StepKind::Request;
    step.text = std::move(action);
    step.args = std::move(args);
    return step;
}

// Leaves frame and flag at their defaults; a caller whose kind uses them sets them afterwards.
Step with_target(StepKind kind, std::string text, std::string target) {
    Step step;
    step.kind = kind;
    step.text = std::move(text);
    step.target = std::move(target);
    return step;
}

// Two decimals, so that a step reads back exactly as it was drawn.
double hundredths(double value) { return std::round(value * 100) / 100; }

// The stream's default of six significant digits holds the values drawn here, already rounded to
// hundredths, and drops trailing zeros: 0.35 gives "0.35" and 1.0 gives "1".
std::string number_text(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string box_text(const Box& b) {
    return std::to_string(b.x) + "," + std::to_string(b.y) + "," + std::to_string(b.w) + "," + std::to_string(b.h);
}

Box parse_box(const std::string& text) {
    Box b;
    char c1 = 0, c2 = 0, c3 = 0;
    std::istringstream in(text);
    // Reading alone would not refuse other separators: "10 20 300 400" fills all seven variables,
    // with c1 = '2' and b.y = 0. The comparison with commas is what turns it away.
    if (!(in >> b.x >> c1 >> b.y >> c2 >> b.w >> c3 >> b.h) || c1 != ',' || c2 != ',' || c3 != ',')
        throw std::invalid_argument("not X,Y,W,H: " + text);
    return b;
}

// The random state behind one list of steps. Every draw moves rng on, so adding, removing or
// reordering a draw changes the steps that come after it for the same seed. chords must be filled
// before next is called, since a key step indexes it by below(chords.size()).
struct Draw {
    std::mt19937_64 rng;
    std::vector<std::string> chords;

    // From 0 to n - 1, so below(16) gives 0 to 15. n must be at least 1: with 0 the subtraction
    // wraps round to the largest value.
    std::uint64_t below(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(rng); }
    std::int32_t between(std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(rng);
    }
    // The rounding comes after the draw, so the upper end can come up too: 0.997 drawn from 0.3 to
    // 1.0 becomes 1.
    double real_between(double low, double high) {
        return hundredths(std::uniform_real_distribution<double>(low, high)(rng));
    }
    std::string window() { return "#" + std::to_string(below(16)); }
    std::string app() { return "@" + std::to_string(below(5)); }
    // A window, the focused one or one hanging off an edge now and then.
    std::string any_window() {
        // One roll in ten for each of the three special names, the other seven for a numbered
        // window.
        const std::uint64_t roll = below(10);
        if (roll == 0) return "focused";
        if (roll == 1) return "left-edge";
        if (roll == 2) return "right-edge";
        return window();
    }

    Step configure() {
        std::string args;
        // Six equal cases: the gap, the edge padding or the new window width alone, all three
        // together, one application's width rule, or an empty rule list. A gap of 12 gives
        // {"gap":12}.
        switch (below(6)) {
            case 0: args = R"({"gap":)" + std::to_string(between(0, 64)) + "}"; break;
            case 1: args = R"({"edgePadding":)" + std::to_string(between(0, 64)) + "}"; break;
            case 2: args = R"({"newWindowWidth":)" + number_text(real_between(0.3, 1.0)) + "}"; break;
            case 3:
                args = R"({"gap":)" + std::to_string(between(0, 64)) + R"(,"edgePadding":)" +
                       std::to_string(between(0, 64)) + R"(,"newWindowWidth":)" + number_text(real_between(0.3, 1.0)) +
                       "}";
                break;
            case 4: {
                static const char* kBundles[] = {"com.apple.Notes", "com.apple.Safari", "com.apple.Terminal"};
                args = R"({"rules":[{"bundleId":")" + std::string(kBundles[below(3)]) + R"(","widthRatio":)" +
                       number_text(real_between(0.3, 1.0)) + R"(}],"reapplyRules":true})";
                break;
            }
            default: args = R"({"rules":[],"reapplyRules":true})"; break;
        }
        return request_step("configure", args);
    }

    // Builds the columns as one word without blanks, because parse_step reads a desk's columns
    // back as a single word.
    Step desk() {
        static const char* kLayouts[] = {"single", "stack", "tabs"};
        std::string spec;
        const std::uint64_t columns = 1 + below(4);
        for (std::uint64_t c = 0; c < columns; ++c) {
            if (c > 0) spec += ';';
            const std::uint64_t windows = 1 + below(2);
            // Each name is drawn on its own, so one window may come up twice in a column or in two
            // columns.
            for (std::uint64_t w = 0; w < windows; ++w) spec += (w > 0 ? "," : "") + window();
            // A roll of 3 leaves the layout out.
            const std::uint64_t layout = below(4);
            if (layout < 3) spec += std::string(":") + kLayouts[layout];
            // The width is the third field, so a column without a layout gets "single" written in
            // to hold the second: window #2 at half width becomes "#2:single:0.5".
            if (below(2) == 0) spec += (layout < 3 ? ":" : ":single:") + number_text(real_between(0.1, 2.0));
        }
        Step step;
        step.kind = StepKind::Desk;
        step.args = spec;
        return step;
    }

    Step display() {
        Step step;
        step.kind = StepKind::Display;
        // Four rolls in ten plug a display in, four unplug one and two plug one back. "toggle" is
        // not drawn here, though parse_step reads it.
        const std::uint64_t roll = below(10);
        if (roll < 4) {
            static const Box kSizes[] = {{0, 0, 1920, 1080}, {0, 0, 2560, 1440}, {0, 0, 1440, 900}, {0, 0, 1280, 800}};
            static const char* kSides[] = {"right", "left", "above"};
            step.text = "add";
            // Only w and h matter here: describe writes the size and the side, and parse_step puts
            // x and y back as 0.
            step.frame = kSizes[below(4)];
            step.side = kSides[below(3)];
        } else if (roll < 8) {
            step.text = "remove";
            step.flag = below(3) == 0;
        } else {
            step.text = "reconnect";
        }
        return step;
    }

    Step next() {
        // The limits below add up, each branch taking the rolls from the limit before it to its
        // own: undo has 520 to 579, so 60 in 1000. They must stay in rising order, and moving one
        // limit shifts share between the two branches it parts.
        const std::uint64_t roll = below(1000);
        if (roll < 520) return key_step(chords[below(chords.size())]);
        if (roll < 580) return request_step("undo");
        if (roll < 625) {
            Step step;
            step.kind = StepKind::Swipe;
            step.dx = real_between(-0.7, 0.7);
            return step;
        }
        if (roll < 645)
            return request_step("set-axis", below(3) == 0 ? R"({"axis":"vertical"})" : R"({"axis":"horizontal"})");
        if (roll < 685) {
            // An entry listed twice is drawn twice as often, here "strip" in two of four. The
            // lists for pausing, tabs and Spaces further down are weighted the same way.
            static const char* kModes[] = {"strip", "strip", "grid", "columns"};
            return request_step("set-layout", std::string(R"({"mode":")") + kModes[below(4)] + R"(","slots":)" +
                                                  std::to_string(1 + below(4)) + "}");
        }
        if (roll < 695) return request_step("toggle-focus");
        if (roll < 712) return request_step("resize", R"({"ratio":)" + number_text(real_between(0.1, 2.0)) + "}");
        if (roll < 720) return request_step("stack", below(2) == 0 ? R"({"direction":"west"})" : R"({"direction":"east"})");
        if (roll < 725) return request_step("center", R"({"mode":"strip"})");
        if (roll < 733) {
            static const char* kPauses[] = {"pause", "resume", "resume", "toggle-pause"};
            return request_step(kPauses[below(4)]);
        }
        if (roll < 745) return configure();
        if (roll < 751) {
            static const char* kProfiles[] = {"coding", "writing", "research", "portrait"};
            return request_step("apply-profile", std::string(R"({"id":")") + kProfiles[below(4)] + R"("})");
        }
        if (roll < 759) return desk();
        if (roll < 765) {
            Step step;
            step.kind = StepKind::PauseRoundTrip;
            step.text = pause_chord();
            return step;
        }
        if (roll < 777) {
            Step step = with_target(StepKind::Open, "", app());
            // Half the windows get a frame; the others open where the application puts them. The
            // braces evaluate from left to right, so x, y, w and h are drawn in that order.
            if (below(2) == 0) step.frame = Box{between(0, 1200), between(40, 600), between(300, 1000), between(200, 700)};
            return step;
        }
        if (roll < 787) return with_target(StepKind::Close, "", below(3) == 0 ? "focused" : window());
        if (roll < 793) return with_target(StepKind::CloseGliding, gliding_chords()[below(gliding_chords().size())], "focused");
        if (roll < 807) {
            Step step = with_target(StepKind::Drag, "", any_window());
            // A change to the window's frame and not a frame itself, which is why the sizes may be
            // negative.
            step.frame = Box{between(-400, 400), between(-200, 200), between(-300, 300), between(-200, 200)};
            return step;
        }
        if (roll < 845) {
            static const char* kTabs[] = {"add", "add", "select", "close"};
            return with_target(StepKind::Tab, kTabs[below(4)], below(4) == 0 ? "focused" : window());
        }
        if (roll < 880) return display();
        if (roll < 905) {
            static const char* kSpaces[] = {"create", "switch", "move", "move"};
            const std::string what = kSpaces[below(4)];
            // Only a move names a window. The other two leave the target empty, and describe then
            // writes no blank after the word.
            return with_target(StepKind::Space, what, what == "move" ? any_window() : "");
        }
        if (roll < 920) {
            Step step = with_target(StepKind::FullScreen, "", below(3) == 0 ? "focused" : window());
            step.flag = below(3) != 0;
            return step;
        }
        if (roll < 932) return with_target(StepKind::Minimize, "", below(3) == 0 ? "focused" : window());
        if (roll < 942) return with_target(StepKind::Deminimize, "", window());
        if (roll < 950) return with_target(StepKind::Hide, "", app());
        if (roll < 958) return with_target(StepKind::Unhide, "", app());
        // The last 42 rolls press a chord too, which makes 562 in 1000 with the first branch.
        return key_step(chords[below(chords.size())]);
    }
};

}  // namespace

std::string desktop_chord(const std::string& binding) {
    std::string out;
    for (char c : binding)
        if (c != ' ') out += c == '-' ? '+' : c;
    return out;
}

// Needs a "pause" entry with at least one binding in the default table; with several, the first is
// the one pressed.
std::string pause_chord() { return desktop_chord(korvix_engine::core::default_shortcuts().at("pause").bindings().front()); }

std::string describe(const Step& step) {
    switch (step.kind) {
        case StepKind::Key: return "key " + step.text;
        case StepKind::Request: return "request " + step.text + " " + step.args;
        case StepKind::Swipe: return "swipe " + number_text(step.dx);
        case StepKind::PauseRoundTrip: return "pause";
        case StepKind::Display:
            if (step.text == "toggle") return "display";
            // A step that adds a display must have its frame set, as must a drag below: both are
            // read without a test.
            if (step.text == "add")
                return "display add " + std::to_string(step.frame->w) + "x" + std::to_string(step.frame->h) + " " +
                       step.side;
            if (step.text == "remove") return step.flag ? "display remove keep-spaces" : "display remove";
            return "display " + step.text;
        case StepKind::Open: return "open " + step.target + (step.frame ? " " + box_text(*step.frame) : "");
        case StepKind::Close: return "close " + step.target;
        // The target is left out because parse_step always puts "focused" back.
        case StepKind::CloseGliding: return "close-gliding " + step.text;
        case StepKind::Tab: return "tab " + step.text + " " + step.target;
        case StepKind::Drag: return "drag " + step.target + " " + box_text(*step.frame);
        case StepKind::Space: return "space " + step.text + (step.target.empty() ? "" : " " + step.target);
        case StepKind::FullScreen: return "full-screen " + step.target + (step.flag ? " on" : " off");
        case StepKind::Minimize: return "minimize " + step.target;
        case StepKind::Deminimize: return "deminimize " + step.target;
        case StepKind::Hide: return "hide " + step.target;
        case StepKind::Unhide: return "unhide " + step.target;
        case StepKind::Desk: return "desk " + step.args;
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, so a
    // compiler that warns of unhandled enumerators can point out a new kind.
    return "?";
}

Step parse_step(const std::string& line) {
    std::istringstream words(line);
    std::string kind, first, second;
    words >> kind;
    // Requests are read before the line is split into words, because their JSON may hold blanks:
    // everything after the action is taken whole.
    if (kind == "request") {
        words >> first;
        std::string rest;
        std::getline(words >> std::ws, rest);
        return request_step(first, rest.empty() ? "{}" : rest);
    }
    // Words the line does not have stay empty, and the branches below test for that where a word
    // is optional.
    words >> first >> second;
    std::string third;
    words >> third;
    Step step;
    if (kind == "key") return key_step(first);
    if (kind == "swipe") {
        step.kind = StepKind::Swipe;
        step.dx = std::stod(first);
        return step;
    }
    if (kind == "pause") {
        step.kind = StepKind::PauseRoundTrip;
        step.text = pause_chord();
        return step;
    }
    if (kind == "display") {
        step.kind = StepKind::Display;
        step.text = first.empty() ? "toggle" : first;
        if (step.text == "add") {
            // "2560x1440" parts at index 4 into 2560 and 1440. Without the 'x' the line is refused
            // before any number is read.
            const auto x = second.find('x');
            if (x == std::string::npos) throw std::invalid_argument("not a display size: " + line);
            step.frame = Box{0, 0, std::stoi(second.substr(0, x)), std::stoi(second.substr(x + 1))};
            step.side = third;
        } else if (step.text == "remove") {
            step.flag = second == "keep-spaces";
        } else if (step.text != "reconnect" && step.text != "toggle") {
            throw std::invalid_argument("not a step: " + line);
        }
        return step;
    }
    if (kind == "open") {
        step = with_target(StepKind::Open, "", first);
        if (!second.empty()) step.frame = parse_box(second);
        return step;
    }
    if (kind == "close") return with_target(StepKind::Close, "", first);
    if (kind == "close-gliding") return with_target(StepKind::CloseGliding, first, "focused");
    if (kind == "tab") return with_target(StepKind::Tab, first, second);
    if (kind == "drag") {
        step = with_target(StepKind::Drag, "", first);
        // The change is required here, unlike the frame of "open": an empty word makes parse_box
        // throw.
        step.frame = parse_box(second);
        return step;
    }
    if (kind == "space") return with_target(StepKind::Space, first, second);
    if (kind == "full-screen") {
        step = with_target(StepKind::FullScreen, "", first);
        step.flag = second == "on";
        return step;
    }
    if (kind == "minimize") return with_target(StepKind::Minimize, "", first);
    if (kind == "deminimize") return with_target(StepKind::Deminimize, "", first);
    if (kind == "hide") return with_target(StepKind::Hide, "", first);
    if (kind == "unhide") return with_target(StepKind::Unhide, "", first);
    if (kind == "desk") {
        step.kind = StepKind::Desk;
        step.args = first;
        return step;
    }
    throw std::invalid_argument("not a step: " + line);
}

std::vector<Step> draw_steps(std::uint64_t seed, std::size_t count) {
    // The chords start out empty and are filled on the next line, before the first call of next.
    Draw draw{std::mt19937_64(seed), {}};
    for (const auto& [chord, moves_focus] : default_chords()) draw.chords.push_back(chord);
    std::vector<Step> steps;
    steps.reserve(count);
    for (std::size_t i = 0; i < count; ++i) steps.push_back(draw.next());
    return steps;
}

}  // namespace korvix::walk
