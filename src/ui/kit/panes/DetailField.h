#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

namespace velmora {

class ElidedLabel;
class SymbolView;

// What a DetailField shows besides its label and value.
struct DetailFieldOptions {
    std::optional<QString> systemImage = std::nullopt;
    // For a plain value only.
    bool isMonospaced = false;
    // Makes the value copyable, with this help text and accessible name.
    std::optional<QString> copyHelpText = std::nullopt;
    // Called instead of the copyable value's own clipboard write.
    std::function<void()> onCopy = {};
};

// A label and its value on one row of a detail card. The label column has the width the pane
// gives every row, so that the values of a card line up; an optional symbol stands before the
// label. A plain value can be selected and stays on its 22-pixel row: one too long for it is cut
// at its end with "…" until a click shows it whole and selected (its tool-tip holds it whole
// meanwhile). A value with a copy help text is a CopyableDetailValue and the row is 24 pixels high.
class DetailField : public QWidget {
    Q_OBJECT

public:
    using Options = DetailFieldOptions;

    static constexpr int plainRowHeight = 22;
    static constexpr int copyableRowHeight = 24;

    DetailField(const QString &title, const QString &value, int labelWidth, Options options = {},
                QWidget *parent = nullptr);

    [[nodiscard]] QString title() const;
    void setTitle(const QString &title);
    [[nodiscard]] QString value() const { return value_; }
    void setValue(const QString &value);
    // Switches between a copyable and a plain value.
    void setCopyHelpText(std::optional<QString> copyHelpText);
    void setOnCopy(std::function<void()> onCopy);
    void setSystemImage(std::optional<QString> systemImage);

    // The widget that shows the value: a SelectableValueLine or a CopyableDetailValue.
    [[nodiscard]] QWidget *valueWidget() const { return valueWidget_; }
    [[nodiscard]] int rowHeight() const { return options_.copyHelpText ? copyableRowHeight : plainRowHeight; }

    // The label and a value's least room: a short value shows whole however narrow the pane.
    [[nodiscard]] QSize minimumSizeHint() const override;

private:
    void rebuild();

    QString value_;
    int labelWidth_;
    Options options_;
    QHBoxLayout *row_;
    ElidedLabel *title_;
    SymbolView *symbol_ = nullptr;
    QWidget *valueWidget_ = nullptr;
};

} // namespace velmora
