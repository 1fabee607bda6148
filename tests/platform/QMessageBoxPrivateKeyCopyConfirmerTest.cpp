/*
 * Drives the private-key copy confirmation without a person. A polling timer waits for the visible
 * QMessageBox and reads or presses it, then the test awaits the confirmer's task for the answer.
 * The tests check the wording shown for awkward file names. They check how the Copy or Cancel
 * answer and the check box set the suppression flag over successive questions. They also check
 * that asking returns with a modal box still open, and that deleting the box counts as declining.
 */
#include "QMessageBoxPrivateKeyCopyConfirmer.h"

#include "AwaitTask.h"
#include "QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

QMessageBox *shownBox()
{
    // Only a visible top-level box counts, so an earlier box that is still hidden is ignored.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Acts on the confirmation box once it is shown.
void whenTheBoxIsShown(std::function<void(QMessageBox &)> act)
{
    // The box appears only after confirmCopy is called, which happens after this setup. So the
    // timer checks every 10 ms, and once it acts it stops and deletes itself. Using the timer as
    // the connection's context ends the connection along with the timer.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
        if (QMessageBox *box = shownBox()) {
            poll->stop();
            poll->deleteLater();
            act(*box);
        }
    });
    poll->start();
}

// The label's text as Qt shows it.
QString shownText(const QLabel *label)
{
    if (!label)
        return {};
    const Qt::TextFormat format = label->textFormat();
    // AutoText follows Qt's own guess. Markup is rendered to plain text, so a label holding
    // <b>x</b> shows as x.
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

QAbstractButton *buttonTitled(const QMessageBox &box, const QString &title)
{
    for (QAbstractButton *button : box.buttons()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

TEST(QMessageBoxPrivateKeyCopyConfirmer, AsksWithTheKeyNameAsWritten)
{
    // File names that Qt, left to guess, would take for markup or fold.
    const QString names[] = {
        QStringLiteral("<b>id_ed25519</b> tail"),
        QStringLiteral("a &lt; b"),
        QStringLiteral("<img src=/tmp/x.png>"),
        QStringLiteral("R&D  two  spaces"),
        QStringLiteral("first\nsecond"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QMessageBoxPrivateKeyCopyConfirmer confirmer;
        QString text, informative, checkBox;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        // The lambda writes through references while the box is open, that is, during awaitTask
        // below, before any value is checked.
        whenTheBoxIsShown([&](QMessageBox &box) {
            text = box.text();
            // The informative label has no accessor, so it is found by the object name Qt gives
            // it.
            informative = shownText(box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")));
            checkBox = box.checkBox() ? box.checkBox()->text() : QString();
            icon = box.icon();
            for (QAbstractButton *button : box.buttons())
                buttons << button->text();
            // Rejecting closes the box, which is why the answer expected below is false.
            box.reject();
        });

        EXPECT_FALSE(test::awaitTask(confirmer.confirmCopy(name)));
        EXPECT_EQ(text, "Copy private key to clipboard?");
        EXPECT_EQ(informative,
                  name + " will be placed in the system clipboard. Any app with clipboard access can read it.");
        EXPECT_EQ(checkBox, "Don't ask again until app restarts");
        EXPECT_EQ(icon, QMessageBox::Warning);
        EXPECT_TRUE(buttons.contains("Copy") && buttons.contains("Cancel")) << buttons.join(',').toStdString();
    }
}

TEST(QMessageBoxPrivateKeyCopyConfirmer, OnlyCopyWithTheBoxTickedSilencesLaterQuestions)
{
    struct Case {
        bool ticked;
        const char *button;
        bool allowed;
        bool suppressed;
    };
    // In this order, so that each answer must reset what the one before set.
    const Case cases[] = {
        { true, "Copy", true, true },
        { true, "Cancel", false, false },
        { true, "Copy", true, true },
        { false, "Copy", true, false },
        { false, "Cancel", false, false },
    };
    QMessageBoxPrivateKeyCopyConfirmer confirmer;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.ticked ? " ticked" : " unticked"));
        whenTheBoxIsShown([&c](QMessageBox &box) {
            // The check box is set before the click, so the answer reads the box's state as given
            // for this case.
            box.checkBox()->setChecked(c.ticked);
            // Rejecting when no button has the title still ends the question, and the allowed
            // expectation then fails.
            if (QAbstractButton *button = buttonTitled(box, c.button))
                button->click();
            else
                box.reject();
        });
        EXPECT_EQ(test::awaitTask(confirmer.confirmCopy(QStringLiteral("id_rsa"))), c.allowed);
        // Read after every answer, so a ticked Cancel must reset the flag that the Copy before it
        // set.
        EXPECT_EQ(confirmer.suppressConfirmationUntilAppRestarts(), c.suppressed);
    }
}

TEST(QMessageBoxPrivateKeyCopyConfirmer, AsksWithoutANestedEventLoopAndDeclinesWhenTheBoxGoesAway)
{
    QMessageBoxPrivateKeyCopyConfirmer confirmer;
    QCoro::Task<bool> answer = confirmer.confirmCopy(QStringLiteral("id_rsa"));
    // The call returned with the box open: nothing waits inside it.
    QMessageBox *box = shownBox();
    ASSERT_NE(box, nullptr);
    // Either flag is enough to count the box as modal.
    EXPECT_TRUE(box->isModal() || box->windowModality() != Qt::NonModal);
    // Deleting the box while the task is pending must settle it as a decline and leave suppression
    // off.
    delete box;
    EXPECT_FALSE(test::awaitTask(std::move(answer)));
    EXPECT_FALSE(confirmer.suppressConfirmationUntilAppRestarts());
}

} // namespace
