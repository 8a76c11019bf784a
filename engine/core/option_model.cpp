#include "engine/core/option_model.h"

namespace korvix_engine::config {

const std::vector<double> MainOptions::kDefaultColumnWidths = {0.25, 0.33333, 0.5, 0.66667, 0.75, 1.0, 1.5, 2.0};
const std::vector<double> MainOptions::kDefaultStackHeights = {0.25, 0.33333, 0.5, 0.66667, 0.75};

}  // namespace korvix_engine::config
