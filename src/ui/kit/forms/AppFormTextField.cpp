/*
 * Wraps a frameless QLineEdit in a painted rounded box: the edit, laid out with horizontal
 * padding, handles all input, while this widget paints the fill and a border that a focus
 * animation blends toward the accent. An event filter on the edit drives that animation. Focus is
 * proxied to the edit, and disabling fades box and text through one opacity effect.
 */
#include "kit/forms/AppFormTextField.h"

#include "kit/look/FontRole.h"
#include "kit/look/RoundedShape.h"
#include "kit/look/Theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

namespace velmora {

namespace {

constexpr int controlHeight = 30;
constexpr int horizontalPadding = 10;
constexpr qreal cornerRadius = 7;
constexpr qreal disabledOpacity = 0.7;

} // namespace

AppFormTextField *AppFormTextField::named(const QString &objectName, const QString &placeholder, InputMode inputMode)
{
    auto *field = new AppFormTextField(placeholder, inputMode);
    field->setObjectName(objectName);
    return field;
}

AppFormTextField::AppFormTextField(const QString &placeholder, InputMode inputMode, QWidget *parent)
    : QWidget(parent)
    , inputMode_(inputMode)
    , edit_(new QLineEdit(this))
    , focus_(this)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);

    edit_->setObjectName(QStringLiteral("input"));
    edit_->setFrame(false);
    edit_->setPlaceholderText(placeholder);
    edit_->setFont(systemFont(13));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The box is painted behind the edit, which draws only its text.
    QPalette palette = edit_->palette();
    // Base is cleared in every colour group, so the painted box shows through whether the window
    // is active, inactive or disabled.
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::Base, Qt::transparent);
    edit_->setPalette(palette);
    edit_->setAutoFillBackground(false);
    if (inputMode == InputMode::secure) {
        edit_->setEchoMode(QLineEdit::Password);
        // A secure field hides the echo and asks input methods not to predict or store the text.
        edit_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }
    // The filter watches the edit's focus changes to run the border animation.
    edit_->installEventFilter(this);
    setFocusProxy(edit_);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->addWidget(edit_);

    connect(edit_, &QLineEdit::textEdited, this, &AppFormTextField::textEdited);
}

QString AppFormTextField::text() const { return edit_->text(); }

void AppFormTextField::setText(const QString &text)
{
    if (edit_->text() != text)
        edit_->setText(text);
}

bool AppFormTextField::isFocused() const { return edit_->hasFocus(); }

// The width comes from the layout around the edit; the height is always 30.
QSize AppFormTextField::sizeHint() const { return { QWidget::sizeHint().width(), controlHeight }; }

QSize AppFormTextField::minimumSizeHint() const { return { QWidget::minimumSizeHint().width(), controlHeight }; }

bool AppFormTextField::eventFilter(QObject *watched, QEvent *event)
{
    // Reads hasFocus() rather than the event type, so the animation ends where the focus really
    // is.
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        focus_.setOn(edit_->hasFocus());
    return QWidget::eventFilter(watched, event);
}

void AppFormTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        applyEnabledLook();
    QWidget::changeEvent(event);
}

void AppFormTextField::applyEnabledLook()
{
    // The box and the text fade together, as one layer.
    if (isEnabled()) {
        // Qt deletes the installed effect when it is replaced, here by none.
        setGraphicsEffect(nullptr);
    } else if (!graphicsEffect()) {
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(disabledOpacity);
        setGraphicsEffect(fade);
    }
}

void AppFormTextField::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    const RoundedShape box(rect(), cornerRadius);
    box.fill(painter, theme.color(ColorRole::fieldFill));
    box.strokeInside(painter,
                     Theme::mix(theme.color(ColorRole::fieldBorder), theme.color(ColorRole::accent), focus_.progress()));
}

} // namespace velmora
