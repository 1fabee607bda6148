#pragma once

#include <QColor>
#include <QIcon>

namespace velmora {

// The program's icon: a white key on a rounded badge, drawn from the one SVG that is also
// installed for the launcher. The window shows it in the program's blue; in the tray the badge
// takes the desktop's accent colour, made lighter or darker where needed so that it stands out
// at least 3:1 on light and dark panels alike.
class AppIcon {
public:
    // The lightest dark panel and the darkest light panel the tray colour is made for.
    static constexpr QRgb darkPanel = 0x303030;
    static constexpr QRgb lightPanel = 0xE0E0E0;

    [[nodiscard]] static QIcon application();
    [[nodiscard]] static QIcon tray(const QColor &accent);
    // The accent as it is when it stands out on both panels, otherwise the colour of its hue
    // and saturation whose lightness does.
    [[nodiscard]] static QColor trayBadgeColor(const QColor &accent);
};

} // namespace velmora
