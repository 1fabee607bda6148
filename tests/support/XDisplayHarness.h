#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QWidget;
struct _XDisplay;

namespace velmora::test {

// A display server of one program's own (Xvfb, which picks a free display number), and a
// person's pointer and keyboard on it. Input is made by the X server (XTest), so it meets
// window focus, modal windows, popups and shortcuts as a person's input does.
class XDisplayHarness {
public:
    // Why this machine cannot run the harness, or nothing when it can.
    [[nodiscard]] static std::optional<QString> unavailableReason();

    explicit XDisplayHarness(QSize screenSize = QSize(1920, 1200));
    ~XDisplayHarness();
    XDisplayHarness(const XDisplayHarness &) = delete;
    XDisplayHarness &operator=(const XDisplayHarness &) = delete;

    // Why the display did not start; empty when it runs.
    [[nodiscard]] const QString &failure() const { return failure_; }
    // ":N"
    [[nodiscard]] const QString &displayName() const { return displayName_; }

    // Makes the display this process's DISPLAY and Qt's platform xcb. Call it before the
    // QApplication is made; the display runs until this object goes.
    void becomeProcessDisplay() const;

    // Input, once this process's QApplication runs on the display. Each call returns when Qt has
    // taken the input in, not when what it starts has finished.
    //
    // The pointer moves to the widget's centre, or to `at` inside it.
    void moveTo(const QWidget *widget, std::optional<QPoint> at = std::nullopt);
    // A left click. When the widget's window does not have the keyboard, the click gives it the
    // keyboard first, as a click-to-focus window manager does.
    void click(const QWidget *widget, std::optional<QPoint> at = std::nullopt);
    // Gives the widget's window the keyboard, as a window manager does when a window in front of
    // it closes.
    void focus(const QWidget *widget) { focusTopLevelOf(widget); }
    // Text typed key by key into whatever has the keyboard.
    void type(const QString &text);
    // One key with its modifiers held, such as Ctrl+2 or Return.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Ends this harness's own connection, which uses the QApplication: call it before that goes.
    // The display runs on until this object goes, after the QApplication, so that Qt can close
    // its connection in order.
    void closeInput();

    // Everything on the screen.
    [[nodiscard]] QImage picture() const;

    // Another program on the display: whether it shows a window, and giving that window the
    // keyboard as a window manager would.
    [[nodiscard]] bool showsWindowOf(qint64 processId) const;
    bool focusWindowOf(qint64 processId);
    // Its shown window's id, a property of that window as bytes (absent when unset), and a
    // request to close it, as the window's close button makes.
    [[nodiscard]] std::optional<unsigned long> windowOf(qint64 processId) const;
    [[nodiscard]] std::optional<QByteArray> windowProperty(qint64 processId, const char *name) const;
    bool closeWindowOf(qint64 processId);
    // The process whose window holds the program's XEmbed tray icon, once a tray embedded it.
    [[nodiscard]] std::optional<qint64> trayIconHolderOf(qint64 processId) const;

    // Another program's copy: a window of this harness takes the clipboard, as a program does
    // when something is copied in it. Returns once Qt has seen it. Nothing answers a request for
    // the copied data: a program that asks waits for its time-out.
    void copyAsAnotherProgram();
    // Whether that copy is still what the clipboard holds.
    [[nodiscard]] bool anotherProgramHoldsTheClipboard();

private:
    class SyncMarks;

    [[nodiscard]] _XDisplay *input();
    void focusTopLevelOf(const QWidget *widget);
    void pressKeysym(unsigned long keysym, bool down);
    // Returns once Qt has handled every input made so far.
    void sync();

    QProcess server_;
    QString displayName_;
    QString failure_;
    _XDisplay *input_ = nullptr;
    unsigned long clipboardOwner_ = 0;
    std::unique_ptr<SyncMarks> syncMarks_;
};

} // namespace velmora::test
