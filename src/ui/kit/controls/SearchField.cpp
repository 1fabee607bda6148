/*
 * Builds a rounded search box from a magnifier symbol, a frameless transparent QLineEdit and a
 * clear button, and paints the box itself. The line edit holds the text and the focus. An event
 * filter on it repaints on focus changes, turns Down into downPressed, and lets Escape clear a
 * non-empty field. textEdited is emitted for the user's edits and for both ways of clearing, but
 * not for setText. The clear button is visible exactly while there is text.
 */
#include "kit/controls/SearchField.h"

#include "kit/look/FocusRing.h"
#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Symbol.h"
#include "kit/look/Theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace velmora {

namespace {

constexpr int captionSymbolSize = 10;

// A symbol in the secondary colour, the size of the caption font.
class CaptionSymbol : public QWidget {
public:
    CaptionSymbol(QString name, QWidget *parent)
        : QWidget(parent)
        , name_(std::move(name))
    {
        setFixedSize(captionSymbolSize, captionSymbolSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Symbol::paint(painter, rect(), name_, captionSymbolSize, Theme::of(this).color(ColorRole::secondary));
    }

private:
    QString name_;
};

class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        // Four pixels more than the symbol leave room around the 10-pixel glyph.
        setFixedSize(captionSymbolSize + 4, captionSymbolSize + 4);
        // Without focus, a click on it leaves the focus in the line edit, and Tab skips it.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setAccessibleName(QStringLiteral("Clear"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Symbol::paint(painter, rect(), QStringLiteral("xmark.circle.fill"), captionSymbolSize,
                      Theme::of(this).color(ColorRole::secondary));
    }
};

} // namespace

SearchField::SearchField(const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , edit_(new QLineEdit(this))
    , clearButton_(new ClearButton(this))
    , hover_(this, HoverTracker::Gate::always)
{
    edit_->setObjectName(QStringLiteral("searchFieldText"));
    clearButton_->setObjectName(QStringLiteral("searchFieldClear"));
    edit_->setPlaceholderText(placeholder);
    edit_->setFrame(false);
    edit_->setFont(fontFor(FontRole::callout));
    // One line of text and the line edit's own margin of a pixel above and below, no more.
    edit_->setFixedHeight(edit_->fontMetrics().height() + 2);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The box draws the background; the line edit only its text.
    QPalette editPalette = edit_->palette();
    editPalette.setColor(QPalette::Base, Qt::transparent);
    edit_->setPalette(editPalette);
    // The filter lets this widget see the line edit's focus and key events before the line edit
    // does.
    edit_->installEventFilter(this);
    setFocusProxy(edit_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    row->addWidget(new CaptionSymbol(QStringLiteral("magnifyingglass"), this));
    row->addWidget(edit_, 1);
    row->addWidget(clearButton_);
    // Hidden at first, since the field starts empty.
    clearButton_->hide();

    // textChanged also fires for setText and clear(), so the button follows every change.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString &text) { clearButton_->setVisible(!text.isEmpty()); });
    connect(edit_, &QLineEdit::textEdited, this, &SearchField::textEdited);
    connect(clearButton_, &QAbstractButton::clicked, this, [this] {
        edit_->clear();
        emit textEdited(QString());
    });
}

QString SearchField::text() const { return edit_->text(); }

void SearchField::setText(const QString &text)
{
    // Skipping equal text keeps setText from moving the cursor and dropping the selection while
    // the user types.
    if (text != edit_->text())
        edit_->setText(text);
}

bool SearchField::isFocused() const { return edit_->hasFocus(); }

void SearchField::focusForTyping()
{
    // The window is flagged with the keyboard focus change that Qt itself sets after Tab, and the
    // whole text is selected so that typing replaces it.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

bool SearchField::eventFilter(QObject *watched, QEvent *event)
{
    // Repaints because the box's fill and focus ring depend on the line edit's focus.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only an unmodified Down is taken; Shift+Down and other combinations still reach the line
        // edit.
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Down) {
            emit downPressed();
            return true;
        }
        // An empty field leaves Escape to whatever holds it.
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Escape && !edit_->text().isEmpty()) {
            edit_->clear();
            emit textEdited(QString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchField::mousePressEvent(QMouseEvent *event)
{
    // A click on the box's padding or its magnifier is meant for the text.
    edit_->setFocus(Qt::MouseFocusReason);
    // Focus is set before the base handler runs.
    QWidget::mousePressEvent(event);
}

void SearchField::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    const RoundedShape box(rect(), 8);
    // The fill is 8% primary when the box is hovered or focused, and 4% otherwise.
    box.fill(painter, theme.color(ColorRole::primary, isHovered() || isFocused() ? 0.08 : 0.04));
    box.strokeInside(painter, theme.color(ColorRole::primary, 0.1));
    // The ring follows the line edit, since it, not the box, holds the focus.
    if (showsFocusRing(edit_))
        paintFocusRing(painter, box, theme);
}

} // namespace velmora
