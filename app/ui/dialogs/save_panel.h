#pragma once
// The save panel: asks the user where to write a file, proposing a name, and
// waits for the answer. None when they cancelled.

#include <filesystem>
#include <optional>

#include "app/core/store/app_environment.h"

namespace korvix_ui::dialogs {

std::optional<std::filesystem::path> chooseSaveFile(const korvix_app::store::SavePanelRequest& request);

}  // namespace korvix_ui::dialogs
