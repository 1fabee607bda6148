/*
 * Tests SSHKnownHostDetailView over a model holding parsed known_hosts entries. It checks which
 * fields are shown for each selection, with a marker and a comment row only when the line has
 * them. It also checks the title of a hashed host, that markup in a line is shown literally, and
 * that the copy and remove controls act on the shown entry. rows() flattens the shown fields into
 * "Title: value" strings for whole-list comparisons.
 */
#include "known_hosts/SSHKnownHostDetailView.h"
#include "known_hosts/SSHKnownHostRowDelegate.h"
#include "kit/controls/AppButton.h"
#include "kit/panes/DetailField.h"
#include "kit/panes/DetailTitle.h"
#include "kit/text/SelectableValueLine.h"

#include "KnownHostsTest.h"

#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>

using namespace velmora;

namespace {

class KnownHostDetail : public test::KnownHostsModelTest {
protected:
    SSHKnownHostDetailView *showDetail()
    {
        detail = new SSHKnownHostDetailView(*model);
        detail->setMinimumSize(600, 620);
        return show(detail);
    }
    QStringList rows() const
    {
        QStringList shown;
        for (const DetailField *field : detail->shownFields())
            shown.append(field->title() + ": " + field->value());
        return shown;
    }

    SSHKnownHostDetailView *detail = nullptr;
};

} // namespace

TEST_F(KnownHostDetail, ShowsTheEntrysFieldsWithMarkerAndCommentOnlyWhenTheLineHasThem)
{
    const QList<SSHKnownHostEntry> entries = test::knownHostsOf({
        "# a comment line",
        "git.example,192.0.2.10",
        "@cert-authority *.example ssh-ed25519 " + test::ed25519Key + " CA key  2024",
        "|1|JfKTdBh7rNbXkVAQCRp4OQoPfmI=|USECr3SWf1JUPsms5AqfD5QfxkM=",
    });
    modelWith(entries, entries.at(0).id());
    showDetail();
    const QString fingerprint = entries.at(0).fingerprint();
    EXPECT_EQ(detail->titleView()->title(), "git.example,192.0.2.10");
    EXPECT_EQ(detail->titleView()->subtitle(), "Line 2 \u2022 ED25519");
    EXPECT_EQ(rows(), (QStringList { "Host Pattern: git.example,192.0.2.10", "Algorithm: ED25519 (ssh-ed25519)",
                                     "Fingerprint: " + fingerprint, "Line Number: 2",
                                     "Public Key: " + test::ed25519Key }));

    model->setSelectedKnownHostEntryID(entries.at(1).id());
    // The marker and comment rows come after the line number and before the public key. The
    // comment's double space is shown collapsed to one.
    EXPECT_EQ(rows(), (QStringList { "Host Pattern: *.example", "Algorithm: ED25519 (ssh-ed25519)",
                                     "Fingerprint: " + fingerprint, "Line Number: 3", "Marker: @cert-authority",
                                     "Comment: CA key 2024", "Public Key: " + test::ed25519Key }));

    model->setSelectedKnownHostEntryID(entries.at(2).id());
    EXPECT_EQ(detail->titleView()->title(), "Hashed Host (Line 4)");
    EXPECT_EQ(detail->shownFields().first()->value(), "|1|JfKTdBh7rNbXkVAQCRp4OQoPfmI=|USECr3SWf1JUPsms5AqfD5QfxkM=");
    // A hashed host shows the same five rows as a plain one, with its hashed pattern as the first
    // value.
    EXPECT_EQ(detail->shownFields().size(), 5);
    // The row icon tells hashed hosts from plain ones.
    EXPECT_EQ(SSHKnownHostRowDelegate::symbolFor(entries.at(2)), "number.shield");
    EXPECT_EQ(SSHKnownHostRowDelegate::symbolFor(entries.at(0)), "checkmark.shield");

    // With no selection the view holds no entry and shows its empty state.
    model->setSelectedKnownHostEntryID(std::nullopt);
    EXPECT_FALSE(detail->entry());
    EXPECT_TRUE(detail->emptyStateView()->isVisible());
}

TEST_F(KnownHostDetail, MarkupInALineReadsAsWritten)
{
    // Long enough that the comment row has to cut it, so its full text is only in the tool-tip.
    const QString comment = "<img src=/tmp/x.png> &lt;b&gt; rebuilt by <b>ops</b> after the 2024 migration of the rack";
    const QList<SSHKnownHostEntry> entries =
        test::knownHostsOf({ "<b>git</b>.example ssh-ed25519 " + test::ed25519Key + " " + comment });
    modelWith(entries, entries.at(0).id());
    showDetail();
    (void)harness.grab();

    const QList<QLabel *> heading = detail->titleView()->findChildren<QLabel *>();
    ASSERT_EQ(heading.size(), 2);
    EXPECT_EQ(shownText(heading.at(0)), "<b>git</b>.example");
    // Index 4 follows Host Pattern, Algorithm, Fingerprint and Line Number when the line has no
    // marker.
    const DetailField *commentRow = detail->shownFields().at(4);
    ASSERT_EQ(commentRow->title(), "Comment");
    auto *value = qobject_cast<SelectableValueLine *>(commentRow->valueWidget());
    ASSERT_TRUE(value && value->isCut());
    EXPECT_EQ(popUpToolTip(value), comment);
}

TEST_F(KnownHostDetail, CopiesAndRemoveActOnTheShownEntry)
{
    const QList<SSHKnownHostEntry> entries = test::knownHostsOf({ "alpha.example", "beta.example" });
    modelWith(entries, entries.at(1).id());
    showDetail();

    // The full-entry button and the fingerprint row (field 2) go through keyActions, which records
    // each copy and posts a notice.
    harness.click(detail->copyFullEntryButton());
    harness.click(detail->shownFields().at(2)->valueWidget());
    ASSERT_EQ(fakes.keyActions->copies.size(), 2);
    EXPECT_EQ(fakes.keyActions->copies.at(0).text, entries.at(1).rawLine());
    EXPECT_EQ(fakes.keyActions->copies.at(1).text, entries.at(1).fingerprint());
    EXPECT_EQ(test::noticeOf(*model), "success: Host fingerprint copied to the clipboard");

    // The sentinel proves that clicking the host pattern writes the clipboard itself, without
    // going through keyActions.
    QApplication::clipboard()->setText("sentinel");
    harness.click(detail->shownFields().first()->valueWidget());
    EXPECT_EQ(QApplication::clipboard()->text(), "beta.example");
    EXPECT_EQ(fakes.keyActions->copies.size(), 2) << "the host pattern is copied without a notice";

    QSignalSpy deletions(detail, &SSHKnownHostDetailView::deleteRequested);
    EXPECT_EQ(detail->removeButton()->toolTip(),
              "Remove this host fingerprint from known_hosts (useful when a server is rebuilt)");
    harness.click(detail->removeButton());
    ASSERT_EQ(deletions.count(), 1);
    // deleteRequested carries the whole shown entry, equal to the model's entry.
    EXPECT_EQ(deletions.at(0).at(0).value<SSHKnownHostEntry>(), entries.at(1));
}
