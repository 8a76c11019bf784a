#pragma once
// Paints a strip drawing whose outer 9 % at each end along the strip's axis
// fades out, so columns scrolled far away trail off instead of being cut.

#include <QPainter>
#include <QSize>
#include <functional>

namespace korvix_ui::design {

void paintWithFadedEnds(QPainter& painter, QSize size, bool vertical, const std::function<void(QPainter&)>& paint);

}  // namespace korvix_ui::design
