#pragma once
// The test gallery: every view a UI test checks is saved as a picture, light
// and dark, under the build folder (`gallery/`), so a person can look at all
// of them after a test run.

#include <filesystem>
#include <string>
#include <vector>

class QWidget;

namespace korvix_ui::testing {

// The gallery folder of this build.
std::filesystem::path galleryFolder();

// Renders `view` (at its current size, or its size hint when it has none) at
// device pixel ratio 2 in the light and the dark look, and saves
// "<name>-light.png" and "<name>-dark.png"; slashes in the name become
// dashes. Restores the look in force. Returns the files written.
std::vector<std::filesystem::path> saveToGallery(QWidget& view, const std::string& name);

}  // namespace korvix_ui::testing
