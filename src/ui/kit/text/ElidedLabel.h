#pragma once

#include "kit/look/Theme.h"

#include <QWidget>

namespace velmora {

// One line of plain text that is cut with "…" at its end or in its middle when it does not fit.
// Line breaks in the text show as spaces. Takes the widget's font.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text = {}, Qt::TextElideMode elideMode = Qt::ElideRight,
                         QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return text_; }
    void setText(const QString &text);
    void setColorRole(ColorRole role);
    void setAlignment(Qt::Alignment alignment);
    // The text as drawn at the current width.
    [[nodiscard]] QString displayedText() const;
    // The text with its line breaks as spaces.
    [[nodiscard]] static QString singleLine(QString text);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    QString line_;
    Qt::TextElideMode elideMode_;
    ColorRole colorRole_ = ColorRole::primary;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace velmora
