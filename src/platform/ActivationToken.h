#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QWidget;

namespace velmora {

// What a launcher hands the program it starts so that the desktop lets that program's window
// come to the front: an xdg-activation token on Wayland ($XDG_ACTIVATION_TOKEN) and a startup
// notification id on X11 ($DESKTOP_STARTUP_ID). Either may be empty.
struct ActivationToken {
    QByteArray xdgActivationToken;
    QByteArray desktopStartupId;

    bool operator==(const ActivationToken &) const = default;

    // Longer values are refused: the protocols' own tokens are far shorter.
    static constexpr qsizetype maximumLength = 1024;

    [[nodiscard]] bool isEmpty() const { return xdgActivationToken.isEmpty() && desktopStartupId.isEmpty(); }

    // A value that is safe to pass on as it is: 1 to maximumLength printable ASCII characters
    // other than space, '"' and '\', so that it needs no quoting in a startup message or a
    // request line.
    [[nodiscard]] static bool isWellFormed(QByteArrayView value);

    // Takes both out of this process's environment, so that no program started later inherits
    // them and Qt does not spend the startup id on its own. A value that is not well-formed is
    // dropped. Call it before the QApplication is made.
    [[nodiscard]] static ActivationToken takeFromEnvironment();
};

// Shows the window and asks the desktop to bring it to the front, with the launcher's token for
// the platform the program runs on when there is one: on Wayland through xdg-activation, on X11
// with the window's startup id, an activation request at the launch's time and the end of the
// launch feedback.
void showAtFront(QWidget *window, const ActivationToken &token);

// Whether a window that is shown already comes to the front only when it is mapped afresh. On
// Wayland a program can neither raise its window nor take the keyboard without a token that the
// compositor honours, and is told neither that another window covers it nor that the compositor
// minimized it; a window mapped anew comes to the front with the keyboard.
[[nodiscard]] bool comesToFrontOnlyWhenMapped();

} // namespace velmora
