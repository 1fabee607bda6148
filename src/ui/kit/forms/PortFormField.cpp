/*
 * Shows a port text field with a danger-coloured reason line beneath it. The reason is recomputed
 * from the field's current text each time the user edits it or setText replaces it, and it is
 * hidden while portProblem finds nothing wrong. Edits are passed on through this widget's own
 * textEdited signal.
 */
#include "kit/forms/PortFormField.h"

#include "kit/forms/AppFormTextField.h"
#include "kit/forms/ParsedPort.h"
#include "kit/sheets/SheetText.h"

#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int reasonSpacing = 6;

} // namespace

PortFormField::PortFormField(const QString &objectName, const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , field_(AppFormTextField::named(objectName, placeholder))
    , reason_(new SheetText({}, ColorRole::danger))
{
    reason_->setObjectName(objectName + QStringLiteral("Reason"));
    // Hidden until the first edit or setText, so an untouched empty field shows no complaint.
    reason_->hide();
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(reasonSpacing);
    stack->addWidget(field_);
    stack->addWidget(reason_);
    // Focusing this wrapper, for example by a tab chain, puts the keyboard in the text field.
    setFocusProxy(field_);
    // The reason is updated before the signal goes out, so a listener that enables a button
    // already sees the new reason.
    connect(field_, &AppFormTextField::textEdited, this, [this](const QString &text) {
        showReason();
        emit textEdited(text);
    });
}

QString PortFormField::text() const { return field_->text(); }

void PortFormField::setText(const QString &text)
{
    field_->setText(text);
    showReason();
}

// Parsed from the text each time, independent of whether the reason is showing.
std::optional<int> PortFormField::port() const { return parsedPort(field_->text()); }

void PortFormField::showReason()
{
    const std::optional<QString> problem = portProblem(field_->text());
    // With no problem the label is emptied as well as hidden, so no stale reason is left behind.
    reason_->setText(problem.value_or(QString()));
    reason_->setVisible(problem.has_value());
}

} // namespace velmora
