#include "kit/text/PlainTextLabel.h"

#include "kit/text/WrappingLabel.h"

namespace velmora {

QLabel *plainTextLabel(const QString &text, const QFont &font, ColorRole role)
{
    Q_ASSERT(role == ColorRole::primary || role == ColorRole::secondary);
    auto *label = new WrappingLabel(text);
    label->setFont(font);
    label->setColorRole(role);
    // The palette roles the theme reads for these colours, for the disabled look.
    label->setForegroundRole(role == ColorRole::secondary ? QPalette::PlaceholderText : QPalette::WindowText);
    return label;
}

} // namespace velmora
