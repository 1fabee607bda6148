#pragma once

#include <QFont>

namespace velmora {

// Text styles in the desktop's interface family, sized in pixels.
enum class FontRole { body, callout, subheadline, caption, headline, title2, largeTitle };

[[nodiscard]] QFont fontFor(FontRole role);
// The same size in the desktop's fixed-width family.
[[nodiscard]] QFont monospacedFontFor(FontRole role);
// The interface family at a size and weight that a control fixes for itself.
[[nodiscard]] QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace velmora
