/*
 * Builds the head block: an accent symbol in a 48 by 32 box, centred vertically, 14 pixels before
 * a column holding a demi-bold large title and, 4 pixels below it, a secondary callout subtitle.
 * The setters hand new text or a symbol name straight to the child widgets, and the getters read
 * the labels back, so no copy of the text is kept here.
 */
#include "kit/panes/DetailTitle.h"

#include "kit/look/FontRole.h"
#include "kit/text/PlainTextLabel.h"
#include "kit/look/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The large-title role's font, made demi-bold for the title line only; the subtitle keeps the
// callout font as the role gives it.
QFont titleFont()
{
    QFont font = fontFor(FontRole::largeTitle);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

DetailTitle::DetailTitle(const QString &title, const QString &subtitle, const QString &systemImage, QWidget *parent)
    : QWidget(parent)
    , symbol_(new SymbolView(systemImage, 30, ColorRole::accent, QSize(48, 32)))
    , title_(plainTextLabel(title, titleFont(), ColorRole::primary))
    , subtitle_(plainTextLabel(subtitle, fontFor(FontRole::callout), ColorRole::secondary))
{
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(title_);
    lines->addWidget(subtitle_);

    auto *row = new QHBoxLayout(this);
    row->setSpacing(14);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    // Stretch 1 gives the text column all the width the symbol leaves.
    row->addLayout(lines, 1);
}

QString DetailTitle::title() const { return title_->text(); }

void DetailTitle::setTitle(const QString &title) { title_->setText(title); }

QString DetailTitle::subtitle() const { return subtitle_->text(); }

void DetailTitle::setSubtitle(const QString &subtitle) { subtitle_->setText(subtitle); }

void DetailTitle::setSystemImage(const QString &systemImage) { symbol_->setName(systemImage); }

} // namespace velmora
