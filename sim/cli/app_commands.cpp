/*
 * Declares the application-related subcommands with CLI11 and turns the one that was parsed into a
 * DriverRequest. The constructor binds every option to a member, parsing fills those members, and
 * request() then reads them, so it is meaningful only after parsing. Limits on single options are
 * mostly declared on the parser, while request() checks the rest and builds the JSON arguments.
 */
#include "sim/cli/app_commands.h"

#include "base/json/reader.h"

namespace korvix::sim::cli {

namespace json = korvix::json;

// CLI11 keeps references to the bound members, so this object must stay at the same address until
// parsing is done.
AppCommands::AppCommands(CLI::App& app) {
    state_ = app.add_subcommand("app-state", "the menu-bar application's side of the desktop as JSON");
    setPref_ = app.add_subcommand("set-pref", "set a value in another program's preference domain");
    setPref_->add_option("domain", domain_)->required();
    setPref_->add_option("key", key_)->required();
    // Not required, because leaving the value out has a meaning of its own; request() tells that
    // case apart by count().
    setPref_->add_option("value", value_, "JSON (true, 48, \"left\"); other text is a string; none removes it");
    tool_ = app.add_subcommand("tool-behaviour", "make a tool (killall, defaults, tccutil) fail, not start or hang");
    tool_->add_option("tool", toolName_)->required();
    // These four options do not exclude one another, and request() passes on every one that was
    // given.
    tool_->add_option("--status", toolStatus_, "exit with this status, without the tool's effect");
    tool_->add_option("--launch-failure", launchFailure_, "the tool cannot be started, for this reason");
    tool_->add_flag("--hang", hang_, "the tool never ends on its own");
    tool_->add_flag("--clear", clear_, "the tool behaves normally again");
    install_ = app.add_subcommand("install-app", "install an application (in /Applications)");
    install_->add_option("--bundle-id", bundleID_)->required();
    install_->add_option("--name", name_)->required();
    install_->add_flag("--no-icon", noIcon_, "it has no icon of its own");
    quitAnswer_ = app.add_subcommand("quit-answer", "how a running application answers a request to quit");
    quitAnswer_->add_option("pid", pid_)->required();
    // Other words are refused while parsing, so request() can forward the answer unchanged.
    quitAnswer_->add_option("answer", answer_)->required()->check(CLI::IsMember({"accept", "decline", "delay"}));
    quitAnswer_->add_option("--seconds", seconds_, "for delay: it quits this long after the request");
    loginItem_ = app.add_subcommand("login-item", "the application's login item");
    loginItem_->add_option("status", status_)
        ->required()
        ->check(CLI::IsMember({"notRegistered", "enabled", "requiresApproval", "notFound"}));
    loginItem_->add_flag("--needs-approval", needsApproval_, "registering waits for the user's approval");
    loginItem_->add_option("--failure", failure_, "registering and unregistering fail with this reason");
    displayOptions_ = app.add_subcommand("display-options", "the accessibility display options (all off unless given)");
    displayOptions_->add_flag("--reduce-motion", reduceMotion_);
    displayOptions_->add_flag("--increase-contrast", increaseContrast_);
    displayOptions_->add_flag("--reduce-transparency", reduceTransparency_);
    displayOptions_->add_flag("--dark", dark_, "the dark appearance");
    languages_ = app.add_subcommand("languages", "the user's preferred languages, most preferred first");
    languages_->add_option("language", languageList_)->required();
    trustOnPrompt_ = app.add_subcommand("trust-on-prompt", "whether the user allows at the Accessibility prompt");
    trustOnPrompt_->add_option("state", onOff_)->required()->check(CLI::IsMember({"on", "off"}));
    click_ = app.add_subcommand("click-status-item", "click the menu-bar application's status item");
    click_->add_option("--item", item_, "the item (the oldest by default)");
    clickElement_ = app.add_subcommand(
        "click-element", "click the first visible element of the application's windows with this identifier or label");
    clickElement_->add_option("element", element_, "IDENTIFIER_OR_LABEL")->required();
    panelAnswer_ = app.add_subcommand("panel-answer", "how the user answers the next file panel");
    auto* paths = panelAnswer_->add_option("--path", paths_, "a file or application chosen (repeat for more)");
    auto* cancel = panelAnswer_->add_flag("--cancel", cancelPanel_, "the user cancels");
    // In CLI11 an exclusion works both ways, so this one call covers either order on the command
    // line.
    paths->excludes(cancel);
    clickMenu_ = app.add_subcommand("click-menu", "choose an item of the active application's menus in the menu bar");
    // Two titles name a menu and its item, three also a subitem; one or four are a parse error.
    clickMenu_->add_option("titles", menuTitles_, "MENU ITEM [SUBITEM]")->required()->expected(2, 3);
    login_ = app.add_subcommand("login", "log in: start the registered login item as macOS does; prints its pid");
    login_->add_option("--log", loginLog_, "where its output goes (else nowhere)");
    updateFeed_ = app.add_subcommand("update-feed",
                                     "what the update feed answers the next checks (up to date unless told)");
    auto* offers = updateFeed_->add_option("--offers", offers_, "a newer version is on offer");
    auto* fails = updateFeed_->add_option("--fails", feedFailure_, "the check fails with this text");
    offers->excludes(fails);
    voiceOver_ = app.add_subcommand("voice-over", "switch VoiceOver on or off");
    voiceOver_->add_option("state", voiceOverState_)->required()->check(CLI::IsMember({"on", "off"}));
}

// There are three outcomes: an empty optional when none of these subcommands was used, a failed
// Result when its options make no sense together, and otherwise the request to send. The
// subcommands are tried in turn and the first one parsed decides.
std::optional<korvix::Result<DriverRequest>> AppCommands::request() const {
    using Request = korvix::Result<DriverRequest>;
    if (state_->parsed()) return Request(DriverRequest{"drv.app.state", {}});
    if (setPref_->parsed()) {
        json::Object args = json::Object::from_members({{"domain", domain_}, {"key", key_}});
        // Without a value the key "value" is absent from the request, which differs from sending
        // an empty string.
        if (setPref_->count("value")) {
            auto parsed = json::parse_value(value_);
            // The text is tried as JSON first: 48 becomes a number and true a boolean, while a
            // bare left does not parse and is sent as the string "left". To store the string "48",
            // the JSON quotes must reach this program.
            args.set("value", parsed ? *parsed : json::Value(value_));
        }
        return Request(DriverRequest{"drv.app.set_pref", std::move(args)});
    }
    if (tool_->parsed()) {
        json::Object args = json::Object::from_members({{"tool", toolName_}});
        if (clear_) args.set("clear", true);
        // Testing count() rather than the number lets an explicit --status 0 through.
        if (tool_->count("--status")) args.set("status", toolStatus_);
        if (tool_->count("--launch-failure")) args.set("launchFailure", launchFailure_);
        if (hang_) args.set("hang", true);
        return Request(DriverRequest{"drv.app.tool", std::move(args)});
    }
    // The flag is negative but the argument positive: "icon" is true unless --no-icon was given.
    if (install_->parsed())
        return Request(DriverRequest{
            "drv.app.install",
            json::Object::from_members({{"bundleId", bundleID_}, {"name", name_}, {"icon", !noIcon_}})});
    if (quitAnswer_->parsed()) {
        // Checked for every answer, not only for delay, because the seconds are always part of the
        // request. Zero is accepted.
        if (seconds_ < 0) return Request(korvix::fail("--seconds cannot be negative"));
        return Request(DriverRequest{
            "drv.app.quit_answer",
            json::Object::from_members({{"pid", pid_}, {"answer", answer_}, {"seconds", seconds_}})});
    }
    if (loginItem_->parsed()) {
        // needsApproval is sent every time, as false when the flag is missing, whereas the failure
        // text appears only if it was given.
        json::Object args = json::Object::from_members({{"status", status_}, {"needsApproval", needsApproval_}});
        if (loginItem_->count("--failure")) args.set("failure", failure_);
        return Request(DriverRequest{"drv.app.login_item", std::move(args)});
    }
    // All four values are sent on each call, so an omitted flag goes out as an explicit false and
    // not as "unchanged".
    if (displayOptions_->parsed())
        return Request(DriverRequest{"drv.app.display_options",
                                     json::Object::from_members({{"reduceMotion", reduceMotion_},
                                                                 {"increaseContrast", increaseContrast_},
                                                                 {"reduceTransparency", reduceTransparency_},
                                                                 {"dark", dark_}})});
    if (languages_->parsed()) {
        json::Array list;
        for (const std::string& language : languageList_) list.emplace_back(language);
        return Request(DriverRequest{"drv.app.languages", json::Object::from_members({{"languages", std::move(list)}})});
    }
    // The parser admits only "on" and "off", so anything that is not "on" here is "off".
    if (trustOnPrompt_->parsed())
        return Request(
            DriverRequest{"drv.app.trust_on_prompt", json::Object::from_members({{"on", onOff_ == "on"}})});
    if (clickElement_->parsed())
        return Request(DriverRequest{"drv.app.click_element", json::Object::from_members({{"element", element_}})});
    if (panelAnswer_->parsed()) {
        // The parser rules out both options together but not the lack of both, which is caught
        // here. Beyond this line there is either a cancel with an empty list or at least one path.
        if (!cancelPanel_ && paths_.empty()) return Request(korvix::fail("give the paths chosen (--path) or --cancel"));
        json::Array list;
        for (const std::string& path : paths_) list.emplace_back(path);
        return Request(DriverRequest{"drv.app.panel_answer",
                                     json::Object::from_members({{"cancel", cancelPanel_}, {"paths", std::move(list)}})});
    }
    if (clickMenu_->parsed()) {
        json::Array titles;
        // The order matters: the menu's title comes first, then the item inside it.
        for (const std::string& title : menuTitles_) titles.emplace_back(title);
        return Request(DriverRequest{"drv.app.click_menu", json::Object::from_members({{"titles", std::move(titles)}})});
    }
    if (login_->parsed()) {
        json::Object args;
        // This tests the text and not count(), so an empty --log is the same as none.
        if (!loginLog_.empty()) args.set("log", loginLog_);
        return Request(DriverRequest{"drv.app.login", std::move(args)});
    }
    if (updateFeed_->parsed()) {
        // With neither option the arguments stay empty, which is the "up to date" case of the help
        // text.
        json::Object args;
        if (updateFeed_->count("--offers")) args.set("offers", offers_);
        if (updateFeed_->count("--fails")) args.set("failure", feedFailure_);
        return Request(DriverRequest{"drv.app.update_feed", std::move(args)});
    }
    if (voiceOver_->parsed())
        return Request(
            DriverRequest{"drv.app.voice_over", json::Object::from_members({{"on", voiceOverState_ == "on"}})});
    if (click_->parsed()) {
        json::Object args;
        // The key is left out when no item was named, so that the default of the oldest item can
        // apply.
        if (click_->count("--item")) args.set("item", item_);
        return Request(DriverRequest{"drv.app.click_status_item", std::move(args)});
    }
    // None of these subcommands was used; that is no error, and the caller can tell it from a
    // failed Result.
    return std::nullopt;
}

}  // namespace korvix::sim::cli
