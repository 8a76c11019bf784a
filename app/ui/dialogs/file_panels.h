#pragma once
// The file panels, as the store and the views ask for them: where to save a
// file (proposing a name), which existing file to open, which application to
// choose. Each runs the desktop's panel (ports::FilePanelsPort), offering only
// the allowed content types, and waits for the answer; none when the user
// cancelled.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ports/file_panels_port.h"
#include "app/core/store/app_environment.h"

namespace korvix_ui::dialogs {

std::optional<std::filesystem::path> chooseSaveFile(korvix_app::ports::FilePanelsPort& panels,
                                                    const korvix_app::store::SavePanelRequest& request);
std::optional<std::filesystem::path> chooseOpenFile(korvix_app::ports::FilePanelsPort& panels,
                                                    const korvix_app::store::OpenPanelRequest& request);
// An application folder from /Applications.
std::optional<std::filesystem::path> chooseApplication(korvix_app::ports::FilePanelsPort& panels,
                                                       std::string message = {});
// Application folders from /Applications (several when `multiple`), in the
// order chosen; none when the user cancelled.
std::vector<std::filesystem::path> chooseApplications(korvix_app::ports::FilePanelsPort& panels, bool multiple);

}  // namespace korvix_ui::dialogs
