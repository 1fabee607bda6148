#pragma once

#include <QPointer>

class QClipboard;
class QMimeData;

namespace velmora {

// The system clipboard, as far as the key actions use it. Main thread. Tests stand in one that
// behaves as a Wayland session's or another program's clipboard does.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Takes the data over.
    virtual void setMimeData(QMimeData *data) = 0;
    // What the clipboard holds now, or null.
    [[nodiscard]] virtual const QMimeData *mimeData() const = 0;
    // Whether the clipboard holds this program's copy. It ends when another program copies.
    [[nodiscard]] virtual bool ownsClipboard() const = 0;
    virtual void clear() = 0;
};

// The application's QClipboard, in its Clipboard mode. A platform that cannot tell whose the
// clipboard is (offscreen) never owns it.
class SystemClipboard final : public Clipboard {
public:
    explicit SystemClipboard(QClipboard *clipboard);

    void setMimeData(QMimeData *data) override;
    [[nodiscard]] const QMimeData *mimeData() const override;
    [[nodiscard]] bool ownsClipboard() const override;
    void clear() override;

private:
    QPointer<QClipboard> clipboard_;
};

} // namespace velmora
