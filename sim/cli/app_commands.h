#pragma once
// The command line's subcommands for the menu-bar application's side of the
// desktop: its state as JSON, other programs' preferences, how tools and
// applications behave, the login item, display options, languages, the trust
// prompt, VoiceOver, the answers of file panels, what the update feed
// answers, clicks on the application's status item, on the elements of its
// windows and on its menus, and a login.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "base/json/value.h"
#include "base/result.h"

namespace korvix::sim::cli {

struct DriverRequest {
    std::string method;
    korvix::json::Object args;
};

class AppCommands {
public:
    explicit AppCommands(CLI::App& app);
    // The request of the subcommand given, when it is one of these; a
    // failure names what is wrong with its arguments.
    std::optional<korvix::Result<DriverRequest>> request() const;

private:
    CLI::App* state_ = nullptr;
    CLI::App* setPref_ = nullptr;
    CLI::App* tool_ = nullptr;
    CLI::App* install_ = nullptr;
    CLI::App* quitAnswer_ = nullptr;
    CLI::App* loginItem_ = nullptr;
    CLI::App* displayOptions_ = nullptr;
    CLI::App* languages_ = nullptr;
    CLI::App* trustOnPrompt_ = nullptr;
    CLI::App* click_ = nullptr;
    CLI::App* clickElement_ = nullptr;
    CLI::App* panelAnswer_ = nullptr;
    CLI::App* voiceOver_ = nullptr;
    CLI::App* clickMenu_ = nullptr;
    CLI::App* login_ = nullptr;
    CLI::App* updateFeed_ = nullptr;

    std::string domain_, key_, value_, toolName_, launchFailure_, bundleID_, name_, answer_, status_, failure_,
        onOff_, element_, voiceOverState_;
    std::vector<std::string> languageList_, paths_, menuTitles_;
    std::string loginLog_, offers_, feedFailure_;
    long long pid_ = 0, item_ = 0;
    int toolStatus_ = 0;
    double seconds_ = 1;
    bool hang_ = false, clear_ = false, needsApproval_ = false, reduceMotion_ = false, increaseContrast_ = false,
         reduceTransparency_ = false, dark_ = false, noIcon_ = false, cancelPanel_ = false;
};

}  // namespace korvix::sim::cli
