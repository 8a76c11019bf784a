/*
 * Decides how interface movement looks from two inputs: a setting stored as a dynamic property on
 * a root widget, and the system's own setting. Views ask motionReduced() and pass the answer on to
 * the functions that choose a curve or an offset.
 */
#include "app/ui/motion/motion.h"

#include <QVariant>
#include <QWidget>

#include "app/ui/theme/system_look.h"

namespace korvix_ui::motion {

namespace {
constexpr const char* rootProperty = "korvix.motionAppSetting";
}

void setMotionRoot(QWidget* root, bool appSetting) {
    if (root) root->setProperty(rootProperty, appSetting);
}

bool motionReduced(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        // An unset property gives an invalid QVariant, while a stored false is valid. So a root
        // set to false still ends the search, and outer roots are not consulted.
        QVariant setting = w->property(rootProperty);
        if (setting.isValid()) return setting.toBool() || theme::systemLook().reduceMotion;
    }
    return false;
}

std::optional<theme::Theme::Animation> animationFor(AnimationKind kind, bool reduced) {
    using M = theme::Theme::Motion;
    switch (kind) {
        case AnimationKind::move:
            if (reduced) return std::nullopt;
            return M::glide();
        case AnimationKind::settle:
            return reduced ? M::fadeFast() : M::settle();
        case AnimationKind::press:
            if (reduced) return std::nullopt;
            return M::snappy();
    }
    return std::nullopt;
}

const theme::Theme::Animation& fadeAnimation() { return theme::Theme::Motion::fade(); }

double enterOffset(bool reduced, Edge edge) {
    if (reduced) return 0;
    return edge == Edge::top ? -6.0 : 6.0;
}

}  // namespace korvix_ui::motion
