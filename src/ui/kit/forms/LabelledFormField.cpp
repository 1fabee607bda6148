/*
 * Stacks a medium-weight subheadline label over a caller's control with no margins, and sends any
 * focus given to the pair on to the control.
 */
#include "kit/forms/LabelledFormField.h"

#include "kit/look/FontRole.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int labelSpacing = 6;

} // namespace

LabelledFormField::LabelledFormField(const QString &label, QWidget *control, QWidget *parent)
    : QWidget(parent)
    , label_(new QLabel(label))
    , control_(control)
{
    QFont font = fontFor(FontRole::subheadline);
    font.setWeight(QFont::Medium);
    label_->setFont(font);
    label_->setTextFormat(Qt::PlainText);
    label_->setBuddy(control_);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(labelSpacing);
    stack->addWidget(label_);
    stack->addWidget(control_);
    setFocusProxy(control_);
}

} // namespace velmora
