#pragma once
// The file panels: the save panel asks where to write a file, proposing a
// name; the open panel asks for one existing file. Both only offer the
// allowed content types and wait for the answer; none when the user cancelled.

#include <filesystem>
#include <optional>

#include "app/core/store/app_environment.h"

namespace korvix_ui::dialogs {

std::optional<std::filesystem::path> chooseSaveFile(const korvix_app::store::SavePanelRequest& request);
std::optional<std::filesystem::path> chooseOpenFile(const korvix_app::store::OpenPanelRequest& request);

}  // namespace korvix_ui::dialogs
