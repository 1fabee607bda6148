#pragma once

#include "keys/ExternalTool.h"
#include "kit/look/Theme.h"

#include <QWidget>

namespace velmora {

// The result of the last ssh-keygen check as a small capsule: green with a check mark when the
// tool was found, orange with a warning triangle otherwise.
class ExternalToolStatusBadge : public QWidget {
    Q_OBJECT

public:
    explicit ExternalToolStatusBadge(const ExternalToolStatus &status, QWidget *parent = nullptr);

    void setStatus(const ExternalToolStatus &status);
    [[nodiscard]] const ExternalToolStatus &status() const { return status_; }
    [[nodiscard]] QString title() const { return status_.title(); }
    [[nodiscard]] QString systemImage() const;
    [[nodiscard]] ColorRole colorRole() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ExternalToolStatus status_;
};

} // namespace velmora
