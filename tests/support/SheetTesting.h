#pragma once

#include "WidgetHarness.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/sheets/AppSheetDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace velmora {

// Activates a sheet just opened, as a window manager does with a new dialog, and waits for it. (A
// transient window counts as active while its parent is, so qWaitForWindowActive() would not wait.)
[[nodiscard]] inline bool activate(QWidget *sheet)
{
    sheet->activateWindow();
    return WidgetHarness::waitUntil([&] { return QApplication::activeWindow() == sheet; });
}

// Opens a sheet the way the screens do, window-modal over the harness window, and waits until it
// is the active window.
template<typename Sheet>
Sheet *openSheet(WidgetHarness &harness, Sheet *sheet)
{
    if (!harness.window()->isVisible())
        harness.show(new QWidget);
    sheet->open();
    EXPECT_TRUE(activate(sheet));
    return sheet;
}

// A key pressed and released in the sheet's window, reaching its focused widget first.
inline void pressKey(QWidget *sheet, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(sheet->windowHandle(), key, modifiers);
    QApplication::processEvents();
}

// The window manager's close button: a spontaneous close event. (QWindow::close() is the
// program's own close, which Qt does not mark spontaneous.)
inline void pressCloseButton(QWidget *sheet)
{
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Through notify(), as QTest sends its events: sendEvent() would clear the mark.
    QApplication::instance()->notify(sheet, &event);
    QApplication::processEvents();
}

// Clicks into the field, as a person does, and types: at the end of what it holds, or over all
// of it (as after select-all) when `replacing`.
inline void typeInto(WidgetHarness &harness, AppFormTextField *field, const QString &text, bool replacing = false)
{
    harness.click(field->lineEdit());
    if (replacing)
        field->lineEdit()->selectAll();
    else
        field->lineEdit()->end(false);
    QWindow *window = field->window()->windowHandle();
    if (replacing && text.isEmpty())
        QTest::keyClick(window, Qt::Key_Backspace);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QApplication::processEvents();
}

// The part of the widget its window shows, in the window's coordinates: its rectangle, cut by
// each of its ancestors' (a scroll area's viewport among them).
[[nodiscard]] inline QRect shownPart(const QWidget *widget)
{
    QRect part = widget->rect();
    for (const QWidget *inner = widget; !inner->isWindow(); inner = inner->parentWidget()) {
        part.translate(inner->pos());
        part &= inner->parentWidget()->rect();
    }
    return part;
}

// The widget's rectangle in its window's coordinates.
[[nodiscard]] inline QRect placeInWindow(const QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

[[nodiscard]] inline bool wholeInSight(const QWidget *widget)
{
    return widget->isVisible() && shownPart(widget) == placeInWindow(widget);
}

// The sheet closed and deleted itself.
template<typename Sheet>
[[nodiscard]] bool waitUntilGone(const QPointer<Sheet> &sheet)
{
    return WidgetHarness::waitUntil([&] { return sheet.isNull(); });
}

} // namespace velmora
