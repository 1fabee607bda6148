/*
 * Lays out a setting's title and explanation in a column beside its control, and gives the control
 * those texts as its accessible name and description. The two label helpers are shared with cards
 * that arrange their own rows.
 */
#include "settings/SettingRow.h"

#include "kit/look/FontRole.h"
#include "kit/text/PlainTextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

QLabel *settingTitleLabel(const QString &title) { return plainTextLabel(title, fontFor(FontRole::headline)); }

QLabel *settingExplanationLabel(const QString &explanation)
{
    return plainTextLabel(explanation, fontFor(FontRole::body), ColorRole::secondary);
}

SettingRow::SettingRow(const QString &title, const QString &explanation, QWidget *control, QWidget *parent)
    : QWidget(parent)
    , control_(control)
{
    auto *text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(8);
    text->addWidget(settingTitleLabel(title));
    text->addWidget(settingExplanationLabel(explanation));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // A stretch of 1 on the texts and 0 on the control lets the texts take all the free width,
    // while the control keeps its own size at the right.
    layout->addLayout(text, 1);
    layout->addWidget(control, 0, Qt::AlignVCenter);

    // The control has no label of its own, so the row's texts name and describe it.
    control->setAccessibleName(title);
    control->setAccessibleDescription(explanation);
}

} // namespace velmora
