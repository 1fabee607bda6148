#include "DeleteSSHKeyConfirmationView.h"

#include "kit/FontRole.h"
#include "kit/RoundedShape.h"
#include "kit/Theme.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 8;
constexpr qreal cornerRadius = 10;

struct DeleteTexts {
    QString title;
    QString description;
    QString actionTitle;
};

DeleteTexts deleteTexts(SSHKeyKind kind)
{
    switch (kind) {
    case SSHKeyKind::completePair:
        return { QStringLiteral("Delete Keys"),
                 QStringLiteral("This action permanently removes both key files from disk."),
                 QStringLiteral("Delete Both") };
    case SSHKeyKind::privateKey:
        return { QStringLiteral("Delete Key"),
                 QStringLiteral("This action permanently removes the private key file from disk."),
                 QStringLiteral("Delete") };
    case SSHKeyKind::publicKey:
        return { QStringLiteral("Delete Key"),
                 QStringLiteral("This action permanently removes the public key file from disk."),
                 QStringLiteral("Delete") };
    }
    Q_UNREACHABLE();
}

// One path on a rounded control-background block: selectable, monospaced, and wrapped anywhere,
// since a path has no spaces to break at and must neither widen the sheet nor be cut.
class PathBlock : public QWidget {
public:
    explicit PathBlock(const QString &path)
        : text_(new QTextEdit)
    {
        setObjectName(QStringLiteral("pathRow"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);

        measure_.setDocumentMargin(0);
        measure_.setDefaultFont(monospacedFontFor(FontRole::body));
        measure_.setDefaultTextOption(wrapping());
        measure_.setPlainText(path);

        text_->setObjectName(QStringLiteral("pathText"));
        text_->setReadOnly(true);
        text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text_->setFrameShape(QFrame::NoFrame);
        text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text_->setLineWrapMode(QTextEdit::WidgetWidth);
        text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        text_->document()->setDocumentMargin(0);
        text_->setFont(monospacedFontFor(FontRole::body));
        text_->setPlainText(path);
        // Drawn over the block's own rounded background.
        QPalette colors = text_->palette();
        for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            colors.setColor(group, QPalette::Base, Qt::transparent);
        text_->setPalette(colors);
        // The sheet's default button answers Return, also while the path has focus.
        text_->setTabChangesFocus(true);
        text_->setParent(this);
    }

    [[nodiscard]] QString path() const { return text_->toPlainText(); }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        measure_.setTextWidth(qMax(1, width - 2 * horizontalPadding));
        return int(std::ceil(measure_.size().height())) + 2 * verticalPadding;
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        const int width = qMax(this->width(), 300);
        return { width, heightForWidth(width) };
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        RoundedShape(rect(), cornerRadius).fill(painter, Theme::of(this).color(ColorRole::controlBackground));
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        text_->setGeometry(rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding));
    }

private:
    static QTextOption wrapping()
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    }

    QTextEdit *text_;
    mutable QTextDocument measure_;
};

} // namespace

DeleteSSHKeyConfirmationView::DeleteSSHKeyConfirmationView(SSHKeyItem key, OnDelete onDelete, QWidget *parent)
    : AppSheetDialog({ .title = deleteTexts(key.kind).title,
                       .subtitle = key.name,
                       .systemImage = QStringLiteral("trash"),
                       .width = 460,
                       .actionTitle = deleteTexts(key.kind).actionTitle,
                       .actionTone = AppButtonTone::destructive },
                     parent)
    , key_(std::move(key))
    , onDelete_(std::move(onDelete))
{
    setObjectName(QStringLiteral("deleteKeySheet"));
    addSupportingText(deleteTexts(key_.kind).description);

    auto *paths = new QWidget;
    paths->setObjectName(QStringLiteral("pathList"));
    auto *rows = new QVBoxLayout(paths);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (const QString &path : pathsToDelete(key_))
        rows->addWidget(new PathBlock(path));
    addContent(paths);
}

QStringList DeleteSSHKeyConfirmationView::pathsToDelete(const SSHKeyItem &key)
{
    if (key.kind != SSHKeyKind::completePair)
        return { key.filePath };
    QStringList paths;
    if (key.privateKeyPath)
        paths.append(*key.privateKeyPath);
    if (key.publicKeyPath)
        paths.append(*key.publicKeyPath);
    return paths;
}

AppSheetDialog::Operation DeleteSSHKeyConfirmationView::submitOperation()
{
    return [onDelete = onDelete_] { return onDelete(); };
}

} // namespace velmora
