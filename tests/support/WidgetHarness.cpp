/*
 * Hosts widgets under test in one top-level window and drives them with synthetic Qt input. The
 * constructor saves the application palette and the kit's animation switch and sets its own, and
 * the destructor puts both back. The pointer and key helpers send events to the window's QWindow
 * at points mapped from widget coordinates, then process events so the effect has landed when they
 * return. The free functions read text as Qt renders it and compare colours within a tolerance.
 */
#include "WidgetHarness.h"

#include "kit/look/StateAnimation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace velmora {

namespace {

// This band around the row is where leave() parks the pointer, at (2, 2).
constexpr int margin = 24;

} // namespace

WidgetHarness::WidgetHarness(Appearance appearance)
    : previousPalette_(QApplication::palette())
    , previousAnimations_(StateAnimation::animationsEnabled())
    , window_(std::make_unique<QWidget>())
{
    StateAnimation::setAnimationsEnabled(false);
    setAppearance(appearance);
    auto *row = new QHBoxLayout(window_.get());
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(8);
}

// The window is deleted first, so the widgets under test are gone before the application palette
// changes back.
WidgetHarness::~WidgetHarness()
{
    window_.reset();
    QApplication::setPalette(previousPalette_);
    StateAnimation::setAnimationsEnabled(previousAnimations_);
}

void WidgetHarness::setAppearance(Appearance appearance)
{
    QApplication::setPalette(Theme::referencePalette(appearance));
}

// Only the first call shows the window; each later call adds to the row and resizes the window.
void WidgetHarness::place(QWidget *widget)
{
    window_->layout()->addWidget(widget);
    window_->adjustSize();
    if (!window_->isVisible()) {
        window_->show();
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        // Nothing starts focused, as when a person has not clicked or tabbed yet.
        window_->setFocus(Qt::OtherFocusReason);
        // Qt drops a move to where the pointer already is, which an earlier test may have left
        // it; of two different points at least one is a real move.
        QTest::mouseMove(window_->windowHandle(), QPoint(0, 0));
        QTest::mouseMove(window_->windowHandle(), QPoint(1, 1));
    }
    QApplication::processEvents();
}

void WidgetHarness::settleLayouts()
{
    // A widget shown or hidden a moment ago moves its neighbours only when the layout runs.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Maps to top-level window coordinates, which QTest's QWindow overloads expect. A widget at (24,
// 24) sized 100x30 has centre (49, 14), which maps to (73, 38).
QPoint WidgetHarness::windowPoint(QWidget *widget, std::optional<QPoint> at) const
{
    return widget->mapTo(widget->window(), at.value_or(widget->rect().center()));
}

void WidgetHarness::hover(QWidget *widget, std::optional<QPoint> at)
{
    settleLayouts();
    QTest::mouseMove(widget->window()->windowHandle(), windowPoint(widget, at));
    QApplication::processEvents();
}

// (2, 2) differs from the (1, 1) that place() leaves, so this is a real move even right after the
// first show.
void WidgetHarness::leave()
{
    QTest::mouseMove(window_->windowHandle(), QPoint(2, 2));
    QApplication::processEvents();
}

void WidgetHarness::press(QWidget *widget, std::optional<QPoint> at)
{
    settleLayouts();
    const QPoint point = windowPoint(widget, at);
    QTest::mouseMove(widget->window()->windowHandle(), point);
    QTest::mousePress(widget->window()->windowHandle(), Qt::LeftButton, {}, point);
    QApplication::processEvents();
}

void WidgetHarness::release(QWidget *widget, std::optional<QPoint> at)
{
    QTest::mouseRelease(widget->window()->windowHandle(), Qt::LeftButton, {}, windowPoint(widget, at));
    QApplication::processEvents();
}

void WidgetHarness::click(QWidget *widget, std::optional<QPoint> at)
{
    press(widget, at);
    release(widget, at);
}

// Each character goes as a click with Qt::Key_unknown and the character as its text, so widgets
// get text input rather than key codes.
void WidgetHarness::type(const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window_->windowHandle(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QApplication::processEvents();
}

void WidgetHarness::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window_->windowHandle(), key, modifiers);
    QApplication::processEvents();
}

QImage WidgetHarness::grab() const
{
    // Widgets added and sizes set after show() take effect first; the window gives every widget
    // the room it asks for.
    window_->layout()->activate();
    window_->adjustSize();
    QApplication::processEvents();
    return window_->grab().toImage();
}

QColor WidgetHarness::pixel(QWidget *widget, QPoint at) const { return grab().pixelColor(windowPoint(widget, at)); }

bool WidgetHarness::waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds bound)
{
    return QTest::qWaitFor(condition, int(bound.count()));
}

// With Qt::AutoText, "<b>Hi</b>" comes back as "Hi"; with Qt::PlainText it comes back unchanged.
QString renderedText(const QString &text, Qt::TextFormat format)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString shownText(const QLabel *label) { return renderedText(label->text(), label->textFormat()); }

QString shownToolTip(const QWidget *widget) { return renderedText(widget->toolTip()); }

// Sends the same help event Qt sends when the pointer rests on the centre. It then looks among
// top-level widgets for the visible label that Qt's tool-tip uses, matched by object name, and the
// last match wins.
std::optional<QString> popUpToolTip(QWidget *widget)
{
    const QPoint centre = widget->rect().center();
    QHelpEvent event(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &event);
    std::optional<QString> shown;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *tip = qobject_cast<QLabel *>(window);
        if (tip && tip->objectName() == QLatin1String("qtooltip_label") && tip->isVisible())
            shown = shownText(tip);
    }
    QToolTip::hideText();
    // Qt hides a tip after a short delay; one still showing would be read for the next widget.
    EXPECT_TRUE(WidgetHarness::waitUntil([] { return !QToolTip::isVisible(); }));
    return shown;
}

::testing::AssertionResult colorNear(const QColor &actual, const QColor &expected, int tolerance)
{
    // Both colours are converted to RGB first. Against (100, 100, 100), the colour (103, 98, 100)
    // passes at the default tolerance of 3, while 104 in any channel fails.
    const QColor a = actual.toRgb();
    const QColor e = expected.toRgb();
    if (std::abs(a.red() - e.red()) <= tolerance && std::abs(a.green() - e.green()) <= tolerance
        && std::abs(a.blue() - e.blue()) <= tolerance && std::abs(a.alpha() - e.alpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "painted " << qPrintable(a.name(QColor::HexArgb)) << ", expected "
                                         << qPrintable(e.name(QColor::HexArgb)) << " within " << tolerance;
}

} // namespace velmora
