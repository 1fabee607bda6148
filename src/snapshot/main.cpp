// velmora-snapshot: pictures of the interface's scenes in light and dark appearance, for people
// to look at and for a test that fails on a missing or blank one. Runs on a real display server
// (scripts/snapshot starts Xvfb), so that popups and menus are in the picture.

#include "SnapshotScene.h"

#include "kit/look/StateAnimation.h"
#include "kit/look/Theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <memory>

using namespace velmora;
using namespace velmora::snapshot;

namespace {

// Gap in pixels around the content, on all four sides of the stage.
constexpr int stageMargin = 20;
// The stage's fixed place on screen, the same for every picture.
const QPoint stageOrigin(40, 40);

QString appearanceName(Appearance appearance) { return appearance == Appearance::dark ? "dark" : "light"; }

// For example "snapshots/config/tab-loading-dark.png".
QString picturePath(const QString &out, const Scene &scene, Appearance appearance)
{
    return QStringLiteral("%1/%2/%3-%4.png").arg(out, scene.group, scene.name, appearanceName(appearance));
}

// Five rounds let events posted while earlier ones are handled run too; the count is a bound, not
// a check that nothing is left.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

// Window coordinates, which the QTest calls on the QWindow take.
QPoint centreInWindow(QWidget *widget) { return widget->mapTo(widget->window(), widget->rect().center()); }

// Everything on screen now: the stage and whatever its scene opened.
QRect shownArea()
{
    // An empty rect united with a geometry gives that geometry, so the first visible window sets
    // the start; popups count, being top-level widgets.
    QRect area;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            area |= widget->frameGeometry();
    }
    return area;
}

// A null image means no picture: the window was never exposed or the target was not found.
QImage takePicture(const Scene &scene)
{
    auto stage = std::make_unique<QWidget>();
    stage->setWindowFlag(Qt::FramelessWindowHint);
    // Fills the margins with the palette's window colour, which main sets for each appearance.
    stage->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(stage.get());
    row->setContentsMargins(stageMargin, stageMargin, stageMargin, stageMargin);
    QWidget *content = scene.make();
    // The stage becomes the content's parent, so resetting the stage deletes the scene.
    row->addWidget(content);
    stage->adjustSize();
    stage->move(stageOrigin);
    stage->show();
    stage->activateWindow();
    if (!QTest::qWaitForWindowExposed(stage.get()))
        return {};
    (void)QTest::qWaitForWindowActive(stage.get());
    // Nothing starts focused: activating a window focuses its first control otherwise.
    stage->setFocus(Qt::OtherFocusReason);

    // findChild searches all descendants of the stage by objectName, not just direct children.
    QWidget *target = scene.target.isEmpty() ? content : stage->findChild<QWidget *>(scene.target);
    if (!target) {
        std::fprintf(stderr, "%s/%s: no widget named %s\n", qPrintable(scene.group), qPrintable(scene.name),
                     qPrintable(scene.target));
        return {};
    }
    QWindow *window = stage->windowHandle();
    const QPoint point = centreInWindow(target);
    // Off the scene first: Qt drops a move to where the pointer already is, which the previous
    // picture may have left it; of two different points at least one is a real move.
    QTest::mouseMove(window, QPoint(0, 0));
    QTest::mouseMove(window, QPoint(1, 1));
    switch (scene.pose) {
    case Pose::none:
        break;
    case Pose::hover:
        QTest::mouseMove(window, point);
        break;
    case Pose::press:
        QTest::mouseMove(window, point);
        QTest::mousePress(window, Qt::LeftButton, {}, point);
        break;
    case Pose::focus:
        // Through the keyboard, as a person moves focus, so that controls show their focus ring.
        for (int presses = 0; presses < 50 && !target->hasFocus(); ++presses)
            QTest::keyClick(window, Qt::Key_Tab);
        break;
    case Pose::openPopup:
        QTest::mouseMove(window, point);
        QTest::mouseClick(window, Qt::LeftButton, {}, point);
        break;
    }
    // Settling before the immediate repaint lets the pose take effect; settling after lets what
    // the paint posted run before the grab.
    settle();
    stage->repaint();
    settle();

    QImage picture;
    if (scene.scale == 1) {
        const QRect area = shownArea();
        // Grabs the screen over every shown window, so popups the pose opened are in the picture.
        picture = stage->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    } else {
        // A pixel size of the stage's size times the scale, with that device pixel ratio, so the
        // stage lays out in points; for a scale of 2, a 400×300 stage gives 800×600 pixels.
        picture = QImage(stage->size() * scene.scale, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(scene.scale);
        stage->render(&picture);
    }

    if (scene.pose == Pose::press) {
        // Let go off the control, so that the press triggers nothing.
        QTest::mouseMove(window, QPoint(1, 1));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(1, 1));
    }
    // Closes popups and any other windows the scene opened, so they do not widen the next
    // picture's area.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget != stage.get() && widget->isVisible())
            widget->close();
    }
    stage.reset();
    // Lets the work posted by closing and deleting run before the next scene is built.
    settle();
    return picture;
}

// A picture that is missing, empty or of one colour shows nothing of its scene.
QString faultOf(const QString &path)
{
    if (!QFile::exists(path))
        return QStringLiteral("missing");
    const QImage image(path);
    if (image.isNull())
        return QStringLiteral("unreadable");
    // Any pixel that differs from the first returns no fault; a one-colour image, a single pixel
    // included, falls through to "blank".
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return {};
        }
    }
    return QStringLiteral("blank");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A fixed style with state animations off, so each run draws the scenes the same way.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    StateAnimation::setAnimationsEnabled(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a picture of each scene in light and dark: <out>/<group>/<scene>-light.png and -dark.png."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder of the pictures."),
                                       QStringLiteral("folder"), QStringLiteral("snapshots"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("Lists the scenes instead."));
    const QCommandLineOption verifyOption(QStringLiteral("verify"),
                                          QStringLiteral("Fails when a picture is missing or blank."));
    parser.addOptions({ outOption, listOption, verifyOption });
    parser.addPositionalArgument(QStringLiteral("group"), QStringLiteral("Groups to take (all when none)."), "[group…]");
    parser.process(app);

    const QStringList groups = parser.positionalArguments();
    std::vector<Scene> scenes;
    for (const Scene &scene : allScenes()) {
        if (groups.isEmpty() || groups.contains(scene.group))
            scenes.push_back(scene);
    }
    // Every named group must match a scene, or the program exits with 2 before writing anything.
    for (const QString &group : groups) {
        if (std::none_of(scenes.begin(), scenes.end(), [&](const Scene &s) { return s.group == group; })) {
            std::fprintf(stderr, "No scenes in the group %s\n", qPrintable(group));
            return 2;
        }
    }
    // Lists the chosen scenes and exits with 0, taking no picture.
    if (parser.isSet(listOption)) {
        for (const Scene &scene : scenes)
            std::printf("%s/%s\n", qPrintable(scene.group), qPrintable(scene.name));
        return 0;
    }

    const QString out = parser.value(outOption);
    int faults = 0;
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        // The palette is set application-wide once for each appearance, light first and then dark.
        QApplication::setPalette(Theme::referencePalette(appearance));
        for (const Scene &scene : scenes) {
            const QString path = picturePath(out, scene, appearance);
            QDir().mkpath(QFileInfo(path).path());
            // An old picture is removed first, so a take that fails leaves the file missing and
            // --verify reports it.
            QFile::remove(path);
            const QImage picture = takePicture(scene);
            if (picture.isNull() || !picture.save(path)) {
                std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
                ++faults;
                continue;
            }
            std::printf("%s\n", qPrintable(path));
        }
    }

    // Reads back every expected file, so a scene that failed in one appearance is counted again
    // here.
    if (parser.isSet(verifyOption)) {
        for (const Scene &scene : scenes) {
            for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
                const QString path = picturePath(out, scene, appearance);
                if (const QString fault = faultOf(path); !fault.isEmpty()) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(fault));
                    ++faults;
                }
            }
        }
    }
    // 0 when every picture was written and passed, 1 on any fault.
    return faults == 0 ? 0 : 1;
}
