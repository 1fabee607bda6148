#pragma once

#include <QWidget>

class QLabel;

namespace velmora {

// Why ssh-keygen cannot be used, in an orange box under its card: a warning triangle beside the
// message, which wraps onto as many lines as it needs.
class ExternalToolWarning : public QWidget {
    Q_OBJECT

public:
    explicit ExternalToolWarning(const QString &message = {}, QWidget *parent = nullptr);

    void setMessage(const QString &message);
    [[nodiscard]] QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *message_;
};

} // namespace velmora
