#include "app/ui/dialogs/file_panels.h"

namespace korvix_ui::dialogs {

namespace ports = korvix_app::ports;

namespace {

std::optional<std::filesystem::path> onePath(const std::optional<std::vector<std::string>>& answer) {
    if (!answer || answer->empty() || answer->front().empty()) return std::nullopt;
    return std::filesystem::path(answer->front());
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
    ports::FilePanelRequest panel;
    panel.kind = ports::FilePanelKind::chooseApplication;
    panel.message = std::move(message);
    panel.directory = "/Applications";
    panel.allowedContentTypes = {"com.apple.application-bundle"};
    return onePath(panels.runModal(panel));
}

}  // namespace korvix_ui::dialogs
