// velmora-icon SVG SIZE PNG: the program's icon as a PNG of SIZE by SIZE pixels, for desktops
// whose panels take no SVG. Run by the build; not installed.

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora-icon SVG SIZE PNG\n");
        return 2;
    }
    QSvgRenderer renderer { QString::fromLocal8Bit(argv[1]) };
    const int size = QByteArray(argv[2]).toInt();
    if (!renderer.isValid() || size <= 0) {
        std::fprintf(stderr, "velmora-icon: cannot draw %s at %s pixels\n", argv[1], argv[2]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "velmora-icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
