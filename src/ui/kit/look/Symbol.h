#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace velmora {

// Draws a symbol of the screens by its name ("magnifyingglass", "doc.on.doc"); the table in
// kit/symbols.txt says which icon stands for each name. A symbol "in the font of N points" is
// N by N pixels. Tinted pixmaps are cached by name, colour, size and device pixel ratio.
class Symbol {
public:
    [[nodiscard]] static bool exists(const QString &name);
    // Transparent where the icon is not; a null pixmap for an unknown name.
    [[nodiscard]] static QPixmap pixmap(const QString &name, int pixelSize, const QColor &tint,
                                        qreal devicePixelRatio = 1.0);
    // The symbol centred in `frame`.
    static void paint(QPainter &painter, const QRectF &frame, const QString &name, int pixelSize, const QColor &tint);
};

} // namespace velmora
