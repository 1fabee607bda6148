#include "QMessageBoxPrivateKeyCopyConfirmer.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include <coroutine>
#include <memory>
#include <utility>

namespace velmora {

namespace {

// Opens the box and resumes the awaiting coroutine once: with true when it was answered, with
// false when it was destroyed unanswered (its window went away), when it must not be touched.
class BoxAnswered {
public:
    explicit BoxAnswered(QMessageBox *box)
        : box_(box)
    {
    }

    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        auto pending = std::make_shared<std::coroutine_handle<>>(waiter);
        QObject::connect(box_, &QDialog::finished, box_, [this, pending] {
            if (const std::coroutine_handle<> handle = std::exchange(*pending, nullptr)) {
                isAnswered_ = true;
                handle.resume();
            }
        });
        QObject::connect(box_, &QObject::destroyed, [pending] {
            if (const std::coroutine_handle<> handle = std::exchange(*pending, nullptr))
                handle.resume();
        });
        box_->open();
    }
    [[nodiscard]] bool await_resume() const noexcept { return isAnswered_; }

private:
    QMessageBox *box_;
    bool isAnswered_ = false;
};

// The window the box belongs to; a window already closed (such as the last box) is none.
QWidget *visibleActiveWindow()
{
    QWidget *window = QApplication::activeWindow();
    return window && window->isVisible() ? window : nullptr;
}

} // namespace

QCoro::Task<bool> QMessageBoxPrivateKeyCopyConfirmer::confirmCopy(QString keyName)
{
    suppress_ = false;

    auto *box = new QMessageBox(QMessageBox::Warning, QString(), QStringLiteral("Copy private key to clipboard?"),
                                QMessageBox::NoButton, visibleActiveWindow());
    // Both texts as escaped rich text: a file name is never markup, whichever format Qt gives the
    // informative line. The name keeps its spaces and line breaks, which HTML would fold.
    box->setTextFormat(Qt::RichText);
    box->setInformativeText(QStringLiteral("<p><span style=\"white-space:pre-wrap\">") + keyName.toHtmlEscaped()
                            + QStringLiteral("</span> will be placed in the system clipboard. Any app with "
                                             "clipboard access can read it.</p>"));
    QPushButton *copy = box->addButton(QStringLiteral("Copy"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(copy);
    auto *dontAskAgain = new QCheckBox(QStringLiteral("Don't ask again until app restarts"));
    box->setCheckBox(dontAskAgain);

    if (!co_await BoxAnswered(box))
        co_return false;
    const bool allowed = box->clickedButton() == copy;
    suppress_ = allowed && dontAskAgain->isChecked();
    box->deleteLater();
    co_return allowed;
}

} // namespace velmora
