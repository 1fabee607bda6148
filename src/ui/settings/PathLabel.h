#pragma once

#include "kit/text/SelectableValueLine.h"

namespace velmora {

// A path in a monospaced pill, on one line: a path too long for the space loses its beginning
// ("…" in front), so that its end stays in sight. A click shows the whole path, selected for
// copying; leaving the field cuts it again.
class PathLabel : public SelectableValueLine {
    Q_OBJECT

public:
    explicit PathLabel(QWidget *parent = nullptr);

    // The path as shown to the user (already in display form).
    void setPath(const QString &path) { setValue(path); }
    [[nodiscard]] QString path() const { return value(); }

protected:
    void paintBackground(QPainter &painter) override;
};

} // namespace velmora
