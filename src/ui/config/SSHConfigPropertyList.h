#pragma once

#include "config/SSHConfigIdentityFileCatalog.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>

namespace velmora {

class SSHConfigHostEditorState;
class SSHConfigPropertyEditorRow;

// The Host block editor's rows, stacked in the state's order. Each row's widget is made once and
// kept while its row exists: a move only slides it to its new place, so whatever the user was
// typing in it is not disturbed. Sits in a scroll area, whose width it takes.
class SSHConfigPropertyList : public QWidget {
    Q_OBJECT

public:
    static constexpr int horizontalInset = 24;
    static constexpr int verticalInset = 2;
    static constexpr int rowSpacing = 10;
    static constexpr std::chrono::milliseconds reorderDuration { 300 };

    SSHConfigPropertyList(SSHConfigHostEditorState *state, QList<SSHConfigIdentityFileOption> identityFileOptions,
                          QWidget *parent = nullptr);

    [[nodiscard]] SSHConfigPropertyEditorRow *row(const QUuid &rowID) const { return rows_.value(rowID); }
    [[nodiscard]] QList<SSHConfigPropertyEditorRow *> rowsInOrder() const;
    // Tab goes from this widget into the first row and through the rows in their order.
    void setFocusAnchor(QWidget *anchor);
    // The height that shows every row.
    [[nodiscard]] int contentHeight() const { return contentHeight_; }

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void contentHeightChanged(int height);
    // A row that the user should see now (one just added), in this widget's coordinates.
    void rowToReveal(const QRect &rect);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followRows();
    void place(qreal progress);
    void chainFocus();

    QPointer<SSHConfigHostEditorState> state_;
    QList<SSHConfigIdentityFileOption> identityFileOptions_;
    QHash<QUuid, SSHConfigPropertyEditorRow *> rows_;
    QList<QUuid> order_;
    QHash<QUuid, int> startY_;
    QHash<QUuid, int> targetY_;
    QVariantAnimation reorder_;
    QPointer<QWidget> focusAnchor_;
    int contentHeight_ = 0;
};

} // namespace velmora
