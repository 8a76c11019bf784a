/*
 * Each public function fills in a FilePanelRequest, hands it to the port's runModal and turns the
 * strings that come back into paths. The single-choice functions share onePath, and both
 * application choosers share applicationPanel, so what counts as no answer and how an application
 * panel is set up are each decided in one place.
 */
#include "app/ui/dialogs/file_panels.h"

namespace korvix_ui::dialogs {

namespace ports = korvix_app::ports;

namespace {

// No answer, an empty list and an empty first string all come out as nullopt, so callers have one
// case to test. Entries after the first are ignored.
std::optional<std::filesystem::path> onePath(const std::optional<std::vector<std::string>>& answer) {
    if (!answer || answer->empty() || answer->front().empty()) return std::nullopt;
    return std::filesystem::path(answer->front());
}

ports::FilePanelRequest applicationPanel(std::string message, bool multiple) {
    ports::FilePanelRequest panel;
    panel.kind = ports::FilePanelKind::chooseApplication;
    panel.message = std::move(message);
    panel.directory = "/Applications";
    panel.allowedContentTypes = {"com.apple.application-bundle"};
    panel.allowsMultipleSelection = multiple;
    return panel;
}

}  // namespace

std::optional<std::filesystem::path> chooseSaveFile(ports::FilePanelsPort& panels,
                                                    const korvix_app::store::SavePanelRequest& request) {
    ports::FilePanelRequest panel;
    panel.kind = ports::FilePanelKind::save;
    panel.proposedName = request.proposedName;
    panel.allowedContentTypes = request.allowedContentTypes;
    return onePath(panels.runModal(panel));
}

std::optional<std::filesystem::path> chooseOpenFile(ports::FilePanelsPort& panels,
                                                    const korvix_app::store::OpenPanelRequest& request) {
    ports::FilePanelRequest panel;
    panel.kind = ports::FilePanelKind::open;
    panel.allowedContentTypes = request.allowedContentTypes;
    return onePath(panels.runModal(panel));
}

std::optional<std::filesystem::path> chooseApplication(ports::FilePanelsPort& panels, std::string message) {
    return onePath(panels.runModal(applicationPanel(std::move(message), false)));
}

// An empty result covers both a cancelled panel and an answer that held only empty strings.
std::vector<std::filesystem::path> chooseApplications(ports::FilePanelsPort& panels, bool multiple) {
    std::vector<std::filesystem::path> paths;
    const auto answer = panels.runModal(applicationPanel({}, multiple));
    if (!answer) return paths;
    for (const auto& path : *answer) {
        if (path.empty()) continue;
        paths.emplace_back(path);
        // The request already asks for one choice; this also holds the result to the first
        // non-empty path if the answer carries more.
        if (!multiple) break;
    }
    return paths;
}

}  // namespace korvix_ui::dialogs
