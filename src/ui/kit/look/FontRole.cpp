/*
 * Maps each FontRole to a pixel size and weight and applies it to a base font. The base is the
 * application's font, or the system fixed-width font for monospaced text, so the family and other
 * properties come from that base. systemFont applies any size and weight to the application font.
 */
#include "kit/look/FontRole.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace velmora {

namespace {

struct Style {
    int pixelSize;
    QFont::Weight weight;
};

Style styleOf(FontRole role)
{
    switch (role) {
    case FontRole::body:
        // Sizes are set in pixels, not points.
        return { 13, QFont::Normal };
    case FontRole::callout:
        return { 12, QFont::Normal };
    case FontRole::subheadline:
        return { 11, QFont::Normal };
    case FontRole::caption:
        return { 10, QFont::Normal };
    case FontRole::headline:
        return { 13, QFont::DemiBold };
    case FontRole::title2:
        return { 17, QFont::Normal };
    case FontRole::largeTitle:
        return { 26, QFont::Normal };
    }
    // Reached only for a value outside the enumeration.
    Q_UNREACHABLE();
}

QFont sized(QFont font, Style style)
{
    font.setPixelSize(style.pixelSize);
    font.setWeight(style.weight);
    return font;
}

} // namespace

QFont fontFor(FontRole role) { return sized(QGuiApplication::font(), styleOf(role)); }

QFont monospacedFontFor(FontRole role)
{
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), styleOf(role));
}

// For sizes outside the roles, with the same base font as fontFor.
QFont systemFont(int pixelSize, QFont::Weight weight) { return sized(QGuiApplication::font(), { pixelSize, weight }); }

} // namespace velmora
