#pragma once

#include "common/AppError.h"

#include <QCoroTask>
#include <QObject>
#include <QProcessEnvironment>
#include <QUrl>

#include <chrono>
#include <functional>

namespace velmora {

// Why nothing opened a folder or a web address, in the opener's own words ("xdg-open: no method
// available for opening 'file:///home/me/.ssh'").
class XdgOpenError final : public AppError {
public:
    explicit XdgOpenError(QString reason)
        : reason_(std::move(reason))
    {
    }
    [[nodiscard]] QString description() const override { return reason_; }

private:
    QString reason_;
};

// Opens a folder in the file manager or a web address in the browser through xdg-open, run
// directly, whose exit says whether it found a program for it. Main thread.
class XdgOpen {
public:
    using FailureHandler = std::function<void(const QString &reason)>;

    static constexpr std::chrono::milliseconds defaultWait { std::chrono::seconds(10) };

    // xdg-open is found on the environment's PATH. One still running after `wait` runs the
    // location's program in its foreground, which counts as opened.
    explicit XdgOpen(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                     std::chrono::milliseconds wait = defaultWait);

    // Resolves once the location is open; throws XdgOpenError with the reason when nothing opened
    // it. What this object holds is copied at the call.
    [[nodiscard]] QCoro::Task<void> open(QUrl location) const;
    // Fire and forget: `whenUnavailable` gets the reason when nothing opened the location, unless
    // this object is gone by then.
    void open(QUrl location, FailureHandler whenUnavailable);

private:
    QProcessEnvironment environment_;
    std::chrono::milliseconds wait_;
    // Its guard stops reports of locations that fail after this object is gone.
    QObject pending_;
};

} // namespace velmora
