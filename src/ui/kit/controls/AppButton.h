#pragma once

#include "kit/look/HoverTracker.h"
#include "kit/look/StateAnimation.h"

#include <QAbstractButton>

#include <optional>

namespace velmora {

// The colour role of an AppButton.
enum class AppButtonTone {
    secondary,   // ordinary actions: neutral surface, primary text
    primary,     // the main action of a view or sheet: accent fill, white text
    destructive, // deleting and removing: neutral surface, red text and border
};

// The 32-pixel push button of every screen and sheet: a title with an optional leading symbol
// on a rounded surface coloured by its tone. It hugs its label (14 pixels each side) unless it
// expands; buttons that expand in one row share it equally when added with equal stretch. A
// title that does not fit shrinks to 90 % of its size, then is cut with "…"; its minimum size
// keeps the shrunk title whole, so only a width the caller fixes cuts it. The title is title(),
// not QAbstractButton::text(), which stays empty. Callers connect to clicked().
class AppButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int buttonHeight = 32;

    AppButton(const QString &title, std::optional<QString> systemImage = std::nullopt,
              AppButtonTone tone = AppButtonTone::secondary, bool expands = false, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const { return title_; }
    void setTitle(const QString &title);
    [[nodiscard]] AppButtonTone tone() const { return tone_; }
    [[nodiscard]] bool expands() const { return expands_; }
    [[nodiscard]] const std::optional<QString> &systemImage() const { return systemImage_; }
    void setSystemImage(std::optional<QString> systemImage);
    [[nodiscard]] bool isHovered() const { return hover_.isHovered(); }

    // The title as drawn at the current width: shrunk by `scale` (down to 0.9), then cut.
    struct TitleLayout {
        QString text;
        qreal scale;
        qreal width;
    };
    [[nodiscard]] TitleLayout titleLayout() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Look;
    [[nodiscard]] Look lookFor(bool hovered, bool pressed) const;
    void updateShadow();

    QString title_;
    std::optional<QString> systemImage_;
    AppButtonTone tone_;
    bool expands_;
    HoverTracker hover_;
    StateAnimation hoverAnimation_;
    StateAnimation pressAnimation_;
};

} // namespace velmora
