#pragma once

#include <QSequentialAnimationGroup>
#include <QUrl>
#include <QWidget>

namespace velmora {

// The small line at the end of Settings: "Made with ♥ for OpenSSH users.", with a heart that
// beats twice when the line is first shown (the Settings tab makes it anew each time it is
// selected) and "OpenSSH" linking to the project's site, which whoever shows the footer opens.
class SettingsFooter : public QWidget {
    Q_OBJECT

public:
    explicit SettingsFooter(QWidget *parent = nullptr);

    [[nodiscard]] static QUrl linkUrl();
    // The heart's size now, 1 at rest.
    [[nodiscard]] qreal heartScale() const { return heartScale_; }
    [[nodiscard]] bool isHeartBeating() const { return beat_.state() == QAbstractAnimation::Running; }

signals:
    // "OpenSSH" was clicked: linkUrl() is to be opened in the browser.
    void linkClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void animateHeartBeat();
    void setHeartScale(qreal scale);

    QWidget *heart_;
    qreal heartScale_ = 1;
    bool shownBefore_ = false;
    QSequentialAnimationGroup beat_;
};

} // namespace velmora
