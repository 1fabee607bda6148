/*
 * Builds an InfoCard whose single row holds an accent-coloured symbol at the top left and the
 * setting's content stretched beside it.
 */
#include "settings/SettingsCard.h"

#include "kit/look/FontRole.h"
#include "kit/look/SymbolView.h"

#include <QHBoxLayout>

namespace velmora {

namespace {

constexpr int iconWidth = 32;

} // namespace

SettingsCard::SettingsCard(const QString &systemImage, QWidget *content, QWidget *parent)
    : InfoCard(16, 22, parent)
{
    auto *row = new QWidget;
    row_ = new QHBoxLayout(row);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(14);
    const QFont iconFont = fontFor(FontRole::title2);
    // The icon box is 32 wide and one title2 line tall, so every card's content starts at the same
    // offset.
    auto *icon = new SymbolView(systemImage, iconFont.pixelSize(), ColorRole::accent,
                                QSize(iconWidth, QFontMetrics(iconFont).height()));
    row_->addWidget(icon, 0, Qt::AlignTop);
    addWidget(row);
    // Null content is allowed; a subclass then calls setContent later, as SSHDirectoryCard does.
    if (content)
        setContent(content);
}

// A stretch of 1 gives the content all the width left beside the icon.
void SettingsCard::setContent(QWidget *content) { row_->addWidget(content, 1); }

} // namespace velmora
