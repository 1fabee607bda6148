#pragma once

#include "kit/look/Theme.h"

#include <QFont>
#include <QString>

class QLabel;

namespace velmora {

// A label for text that may come from outside (names, paths, errors): shown as plain text,
// wrapped at word boundaries (and inside a word longer than the line), in the theme's primary or
// secondary colour.
[[nodiscard]] QLabel *plainTextLabel(const QString &text, const QFont &font, ColorRole role = ColorRole::primary);

} // namespace velmora
