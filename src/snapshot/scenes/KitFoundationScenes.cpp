// The kit's foundation: colour roles, text styles, symbols, shapes, surfaces and elided labels.

#include "SceneWidgets.h"
#include "SnapshotScene.h"

#include "kit/text/ElidedLabel.h"
#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/SecondarySurfaceBackground.h"
#include "kit/look/Symbol.h"

#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace velmora::snapshot {

namespace {

// Pairs a display name with its role, so the swatch scene can print a label without turning the
// enum into a string.
struct NamedRole {
    const char *name;
    ColorRole role;
};

// Every role, in the header's order, in columns of the header's groups.
const std::vector<std::vector<NamedRole>> roleColumns = {
    {
        { "window", ColorRole::window },
        { "controlBackground", ColorRole::controlBackground },
        { "fieldFill", ColorRole::fieldFill },
        { "secondarySurface", ColorRole::secondarySurface },
        { "primary", ColorRole::primary },
        { "secondary", ColorRole::secondary },
        { "accent", ColorRole::accent },
        { "danger", ColorRole::danger },
        { "badgeText", ColorRole::badgeText },
        { "accentFill", ColorRole::accentFill },
        { "accentFillHover", ColorRole::accentFillHover },
        { "accentFillPressed", ColorRole::accentFillPressed },
        { "selectedText", ColorRole::selectedText },
        { "success", ColorRole::success },
        { "warning", ColorRole::warning },
        { "pending", ColorRole::pending },
    },
    {
        { "separator", ColorRole::separator },
        { "quaternary", ColorRole::quaternary },
        { "controlBorder", ColorRole::controlBorder },
        { "controlHoverBorder", ColorRole::controlHoverBorder },
        { "fieldBorder", ColorRole::fieldBorder },
        { "tabSelectionBorder", ColorRole::tabSelectionBorder },
        { "hoverFill", ColorRole::hoverFill },
        { "pressedFill", ColorRole::pressedFill },
        { "chosenOptionFill", ColorRole::chosenOptionFill },
        { "dangerHoverFill", ColorRole::dangerHoverFill },
        { "dangerPressedFill", ColorRole::dangerPressedFill },
        { "tabHoverFill", ColorRole::tabHoverFill },
        { "badgeFill", ColorRole::badgeFill },
        { "disabledSymbol", ColorRole::disabledSymbol },
        { "switchTrack", ColorRole::switchTrack },
        { "switchTrackBorder", ColorRole::switchTrackBorder },
    },
    {
        { "switchTrackOnBorder", ColorRole::switchTrackOnBorder },
        { "switchKnob", ColorRole::switchKnob },
        { "valueFill", ColorRole::valueFill },
        { "valueHoverFill", ColorRole::valueHoverFill },
        { "valueDisabledFill", ColorRole::valueDisabledFill },
        { "valueBorder", ColorRole::valueBorder },
        { "valueHoverBorder", ColorRole::valueHoverBorder },
        { "valueSymbol", ColorRole::valueSymbol },
        { "shadow", ColorRole::shadow },
        { "buttonShadow", ColorRole::buttonShadow },
        { "tabShadow", ColorRole::tabShadow },
        { "bannerShadow", ColorRole::bannerShadow },
    },
    {
        { "successBannerFill", ColorRole::successBannerFill },
        { "successBannerBorder", ColorRole::successBannerBorder },
        { "successBannerSymbol", ColorRole::successBannerSymbol },
        { "warningBannerFill", ColorRole::warningBannerFill },
        { "warningBannerBorder", ColorRole::warningBannerBorder },
        { "warningBannerSymbol", ColorRole::warningBannerSymbol },
        { "dangerBannerFill", ColorRole::dangerBannerFill },
        { "dangerBannerBorder", ColorRole::dangerBannerBorder },
        { "dangerBannerSymbol", ColorRole::dangerBannerSymbol },
    },
};

// The scene is sized from roleColumns. There are four columns holding 16, 16, 12 and 9 roles, so
// it is 4×230 = 920 px wide and 16×26 = 416 px tall.
QWidget *colorRoles()
{
    constexpr int rowHeight = 26;
    constexpr int columnWidth = 230;
    std::size_t rows = 0;
    for (const auto &column : roleColumns)
        rows = std::max(rows, column.size());
    const QSize size(int(roleColumns.size()) * columnWidth, int(rows) * rowHeight);
    // The lambda reads the file-level roleColumns directly and gets its colours from the theme it
    // is handed, so it captures nothing.
    return new PaintedScene(size, [](QPainter &painter, const Theme &theme) {
        painter.setFont(fontFor(FontRole::body));
        for (std::size_t column = 0; column < roleColumns.size(); ++column) {
            const int x = int(column) * columnWidth;
            int y = 0;
            for (const auto &[name, role] : roleColumns[column]) {
                // The swatch is 60 px wide and sits 2 px inside its 26 px row, giving a 22 px tall
                // shape with 7 passed as its second argument.
                RoundedShape swatch(QRectF(x, y + 2, 60, rowHeight - 4), 7);
                swatch.fill(painter, theme.color(role));
                // The separator outline gives every swatch an edge, so a fill that matches the
                // background is still visible.
                swatch.strokeInside(painter, theme.color(ColorRole::separator, 0.58));
                painter.setPen(theme.color(ColorRole::primary));
                // The name starts 72 px in, 12 px past the 60 px swatch, and gets the remaining
                // 158 px of the 230 px column.
                painter.drawText(QRectF(x + 72, y, columnWidth - 72, rowHeight), Qt::AlignVCenter, QString::fromLatin1(name));
                y += rowHeight;
            }
        }
    });
}

// Each text style draws a label reading "<name> — The quick brown fox" in its own font. A final
// monospaced body line holds a hash-like string.
QWidget *fontRoles()
{
    struct NamedFont {
        const char *name;
        FontRole role;
    };
    // The roles are listed from largest to smallest, so the column reads as a type scale from top
    // to bottom.
    static constexpr NamedFont roles[] = {
        { "largeTitle", FontRole::largeTitle }, { "title2", FontRole::title2 },   { "headline", FontRole::headline },
        { "body", FontRole::body },             { "callout", FontRole::callout }, { "subheadline", FontRole::subheadline },
        { "caption", FontRole::caption },
    };
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto &[name, role] : roles) {
        auto *label = new ElidedLabel(QStringLiteral("%1 — The quick brown fox").arg(QString::fromLatin1(name)));
        label->setFont(fontFor(role));
        layout->addWidget(label);
    }
    auto *mono = new ElidedLabel(QStringLiteral("monospaced body — SHA256:Hx4l0Ab"));
    mono->setFont(monospacedFontFor(FontRole::body));
    layout->addWidget(mono);
    return column;
}

// Lists the files in the ":/symbols" resource folder, sorted by name, and lays them out three per
// row. For example, 10 files give (10 + 2) / 3 = 4 rows, so the scene is 690×104 px.
QWidget *symbols()
{
    const QStringList names = QDir(QStringLiteral(":/symbols")).entryList(QDir::Files, QDir::Name);
    static constexpr int columns = 3;
    static constexpr QSize cell(230, 26);
    const int rows = int((names.size() + columns - 1) / columns);
    // The name list is captured by value, because the painter lambda runs after this function has
    // returned.
    return new PaintedScene(QSize(columns * cell.width(), rows * cell.height()), [names](QPainter &painter, const Theme &theme) {
        painter.setFont(fontFor(FontRole::caption));
        for (int i = 0; i < names.size(); ++i) {
            // The last four characters of the file name are removed, and the rest is used both as
            // the symbol name and as its caption.
            const QString name = names[i].chopped(4);
            // Fills the grid row by row. Index 4, for example, lands in column 1 of row 1, at
            // (230, 26).
            const QPoint origin((i % columns) * cell.width(), (i / columns) * cell.height());
            // Each symbol is painted at 16 in a 20 px box, and its name follows 26 px from the
            // cell's left edge.
            Symbol::paint(painter, QRectF(origin, QSizeF(20, cell.height())), name, 16, theme.color(ColorRole::primary));
            painter.setPen(theme.color(ColorRole::secondary));
            painter.drawText(QRectF(origin + QPoint(26, 0), QSizeF(cell.width() - 26, cell.height())), Qt::AlignVCenter, name);
        }
    });
}

// Two 200×120 surfaces side by side, one with 16 passed to SecondarySurfaceBackground::paint and
// one with std::nullopt. The first also holds a control-style rounded rectangle and an accent
// capsule.
QWidget *shapes()
{
    return new PaintedScene(QSize(420, 120), [](QPainter &painter, const Theme &theme) {
        SecondarySurfaceBackground::paint(painter, QRectF(0, 0, 200, 120), 16, theme);
        // The outline covers the same area as the left surface, pulled in by half a pixel on each
        // side, with 16 as its second argument.
        RoundedShape(QRectF(0.5, 0.5, 199, 119), 16).strokeInside(painter, theme.color(ColorRole::quaternary));
        const RoundedShape control(QRectF(16, 16, 120, 32), 7);
        control.fill(painter, theme.color(ColorRole::controlBackground));
        control.strokeInside(painter, theme.color(ColorRole::separator, 0.58));
        const RoundedShape capsule = RoundedShape::capsule(QRectF(16, 64, 120, 24));
        capsule.fill(painter, theme.color(ColorRole::accent, 0.12));
        capsule.strokeInside(painter, theme.color(ColorRole::accent));
        SecondarySurfaceBackground::paint(painter, QRectF(220, 0, 200, 120), std::nullopt, theme);
    });
}

// The column is fixed at 220 px, so the long path has to be shortened, once with ElideRight and
// once with ElideMiddle.
QWidget *elidedLabels()
{
    auto *column = new QWidget;
    column->setFixedWidth(220);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString path = QStringLiteral("~/.ssh/projects/customer-infrastructure/production/config");
    for (const auto mode : { Qt::ElideRight, Qt::ElideMiddle }) {
        auto *label = new ElidedLabel(path, mode);
        label->setFont(fontFor(FontRole::caption));
        label->setColorRole(ColorRole::secondary);
        layout->addWidget(label);
    }
    // The text contains HTML-like tags, an ampersand and a line break, to show how ElidedLabel
    // draws such input on one line.
    auto *markup = new ElidedLabel(QStringLiteral("<b>not bold</b> & one\nline"));
    markup->setFont(fontFor(FontRole::body));
    layout->addWidget(markup);
    return column;
}

// Each foundation scene is registered by name alone, with no pose.
const SceneRegistration registration {
    { "kit", "color-roles", colorRoles },
    { "kit", "font-roles", fontRoles },
    { "kit", "symbols", symbols },
    { "kit", "shapes-and-surfaces", shapes },
    { "kit", "elided-label", elidedLabels },
};

} // namespace

} // namespace velmora::snapshot
