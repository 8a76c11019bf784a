#pragma once
// How the system asks the application to look right now: dark or light,
// increased contrast, reduced transparency and reduced motion, as the user set
// them in the desktop's appearance and accessibility settings. One record for
// the process (the system's settings are one per session); the program feeds
// it from the desktop's display options and tests set it. Applying a new look
// sets the application palette, so standard widgets follow, and emits
// `changed()` for views that paint themselves.

#include <QObject>

namespace korvix_ui::theme {

struct SystemLook {
    bool dark = false;
    bool increaseContrast = false;
    bool reduceTransparency = false;
    bool reduceMotion = false;
    friend bool operator==(const SystemLook&, const SystemLook&) = default;
};

class SystemLookCenter final : public QObject {
    Q_OBJECT
public:
    static SystemLookCenter& instance();

    const SystemLook& look() const { return look_; }
    // Sets the look; an unchanged look changes nothing and emits nothing.
    void apply(const SystemLook& look);

Q_SIGNALS:
    void changed();

private:
    SystemLookCenter() = default;
    SystemLook look_;
};

// The look in force.
inline const SystemLook& systemLook() { return SystemLookCenter::instance().look(); }

}  // namespace korvix_ui::theme
