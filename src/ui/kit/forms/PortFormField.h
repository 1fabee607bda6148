#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace velmora {

class AppFormTextField;

// A sheet's port input with the reason under it while the text is no port (parsedPort): the
// sheet's button stays disabled then, and this says why. Every sheet with a port field uses it.
class PortFormField : public QWidget {
    Q_OBJECT

public:
    // The text field is named `objectName`, the reason `objectName` + "Reason".
    PortFormField(const QString &objectName, const QString &placeholder, QWidget *parent = nullptr);

    [[nodiscard]] AppFormTextField *textField() const { return field_; }
    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    [[nodiscard]] std::optional<int> port() const;

signals:
    // Every change the user makes.
    void textEdited(const QString &text);

private:
    void showReason();

    AppFormTextField *field_;
    QLabel *reason_;
};

} // namespace velmora
