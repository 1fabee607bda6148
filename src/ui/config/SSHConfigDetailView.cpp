/*
 * Builds the Config tab's detail pane. A stacked widget shows either the empty state or a scroll
 * area holding a form made for one entry. makeForm assembles the title card, one monospaced row
 * per line of the block, and two cards of action buttons; each button's click emits a signal
 * carrying a copy of the entry the form was built for. setEntry rebuilds the form only when the
 * entry changes. widths measures a throwaway form once, and every instance uses that result as its
 * minimum width.
 */
#include "SSHConfigDetailView.h"

#include "config/SSHConfigHostPropertyDefinition.h"
#include "kit/controls/AppButton.h"
#include "kit/panes/ButtonRowLayout.h"
#include "kit/panes/DetailField.h"
#include "kit/panes/DetailTitle.h"
#include "kit/panes/InfoCard.h"
#include "kit/panes/VerticalScrollArea.h"
#include "kit/text/PlainToolTip.h"
#include "remote/SSHHostRemoteActuator.h"

#include <QStackedWidget>

#include <memory>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int contentSpacing = 14;
constexpr int contentPadding = 20;
constexpr int itemSpacing = 10;

QWidget *titleSection(const SSHConfigEntry &entry)
{
    auto *card = new InfoCard(16, 18);
    card->addWidget(new DetailTitle(entry.effectiveHost(), entry.hostName(), QStringLiteral("doc.text.magnifyingglass")));
    return card;
}

// Why a Host line cannot be reached directly, as the subject of a button's help text.
QString refusedHostsPhrase(SSHHostRemoteActionError::HostProblem problem)
{
    using Problem = SSHHostRemoteActionError::HostProblem;
    // Each HostProblem case returns a subject phrase, which the caller completes with what the
    // button cannot do.
    switch (problem) {
    case Problem::wildcard:
        return QStringLiteral("Wildcard Host patterns");
    case Problem::severalPatterns:
        return QStringLiteral("Host lines with several patterns");
    case Problem::empty:
        return QStringLiteral("Host lines without a pattern");
    case Problem::whitespace:
        return QStringLiteral("Host aliases with white space");
    case Problem::optionLike:
        return QStringLiteral("Host aliases starting with \"-\"");
    case Problem::controlCharacter:
        return QStringLiteral("Host aliases with control characters");
    }
    // Reached only for a value outside the enum, since every case above returns.
    Q_UNREACHABLE();
}

QWidget *fieldsSection(const SSHConfigEntry &entry)
{
    auto *card = new InfoCard(8, 16);
    card->setObjectName(QStringLiteral("configFieldsCard"));
    // One row per line of the block, the Host line included, in the order entry.fields gives them.
    for (const SSHConfigField &field : entry.fields()) {
        DetailField::Options options;
        options.isMonospaced = true;
        // Only keywords the definition catalogue marks as copyable get a copy help text; other
        // rows are shown without one.
        if (SSHConfigHostPropertyDefinition::supportsCopy(field.name))
            options.copyHelpText = QStringLiteral("Copy %1 to clipboard").arg(field.name);
        // Shown and copied as ssh reads it; the editor keeps the line as written.
        card->addWidget(new DetailField(field.name, field.effectiveValue(), SSHConfigDetailView::detailLabelWidth, options));
    }
    return card;
}

} // namespace

SSHConfigDetailView::SSHConfigDetailView(QWidget *parent)
    : QWidget(parent)
    , pages_(new QStackedWidget(this))
    , emptyState_(new AppEmptyStateView)
    , scrollArea_(new VerticalScrollArea)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    emptyState_->setObjectName(QStringLiteral("configDetailEmptyState"));
    scrollArea_->setObjectName(QStringLiteral("configDetailForm"));
    pages_->addWidget(emptyState_);
    pages_->addWidget(scrollArea_);
    // As wide without an entry as with one, so that selecting one does not widen the window.
    setMinimumWidth(widths().minimum);
}

void SSHConfigDetailView::setEntry(std::optional<SSHConfigEntry> entry)
{
    // An equal entry keeps the current form, so a refresh that changes nothing neither rebuilds
    // the buttons nor replaces the scroll area's widget.
    if (entry == entry_)
        return;
    entry_ = std::move(entry);
    if (!entry_) {
        pages_->setCurrentWidget(emptyState_);
        // The form is deleted as soon as the entry goes, rather than kept hidden behind the empty
        // state.
        delete scrollArea_->takeWidget();
        return;
    }
    // The old form goes with its buttons, whose slots hold the entry they were made for.
    delete scrollArea_->takeWidget();
    // Built with this view as receiver, so the new buttons emit this view's signals.
    scrollArea_->setWidget(makeForm(*entry_, this));
    pages_->setCurrentWidget(scrollArea_);
}

void SSHConfigDetailView::setEmptyState(AppEmptyStateContent content) { emptyState_->setContent(std::move(content)); }

ContentWidths SSHConfigDetailView::widths()
{
    // Every form has the same buttons: one for a plain alias measures them all.
    static const ContentWidths measured = [] {
        // A one-line block whose alias is host, built with no receiver so no connections are made;
        // the unique_ptr deletes the form once it has been measured.
        const QString id = QStringLiteral("1:host");
        const std::unique_ptr<QWidget> form(makeForm(
            SSHConfigEntry::assembled(id, QStringLiteral("host"), 1,
                                      { { id + QStringLiteral(":host"), QStringLiteral("Host"), QStringLiteral("host"),
                                          QStringLiteral("host") } }),
            nullptr));
        const int scrollBar = VerticalScrollArea::scrollBarWidth();
        // Both widths add the scroll bar's width, because the form sits inside a
        // VerticalScrollArea that may show one.
        return ContentWidths { form->minimumSizeHint().width() + scrollBar, form->sizeHint().width() + scrollBar };
    }();
    return measured;
}

QWidget *SSHConfigDetailView::makeForm(const SSHConfigEntry &entry, SSHConfigDetailView *receiver)
{
    auto *form = new QWidget;
    form->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    column->setSpacing(contentSpacing);
    column->addWidget(titleSection(entry));
    column->addWidget(fieldsSection(entry));

    // A problem disables the three remote actions and switches their help texts to the refusal
    // phrase. Edit and delete stay enabled either way.
    const std::optional<SSHHostRemoteActionError::HostProblem> problem = SSHHostRemoteActuator::directConnectProblem(entry);
    const bool canConnect = !problem;
    // Dereferences problem, so it is called only on the branches where canConnect is false. For
    // example, a wildcard Host gives "Wildcard Host patterns cannot be connected to directly".
    const auto refusal = [&](const QString &what) { return refusedHostsPhrase(*problem) + what; };
    const auto button = [&](const char *name, const QString &title, const QString &symbol, AppButtonTone tone,
                            bool enabled, const std::optional<QString> &help,
                            void (SSHConfigDetailView::*requested)(const SSHConfigEntry &)) {
        auto *b = new AppButton(title, symbol, tone, true);
        b->setObjectName(QLatin1String(name));
        b->setEnabled(enabled);
        // Some help texts name the host or the command line.
        if (help)
            setPlainToolTip(b, *help);
        // When the form is only being measured there is no receiver, and the button gets no
        // connection.
        if (receiver) {
            // The lambda captures entry by value, so the signal carries the entry this form was
            // built for even after the view moves on. Because receiver is the context object, the
            // connection ends with the view.
            connect(b, &AppButton::clicked, receiver,
                    [receiver, requested, entry] { emit(receiver->*requested)(entry); });
        }
        return b;
    };
    // Each card lays its buttons out in one ButtonRowLayout row, with itemSpacing between them.
    const auto actionCard = [](std::initializer_list<AppButton *> buttons) {
        auto *card = new InfoCard(12, 16);
        auto *row = new QWidget;
        auto *layout = new ButtonRowLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(itemSpacing);
        for (AppButton *b : buttons)
            layout->addWidget(b);
        card->addWidget(row);
        return card;
    };

    AppButton *connectButton =
        button("configConnectButton", QStringLiteral("Connect in Terminal"), QStringLiteral("terminal"),
               AppButtonTone::primary, canConnect,
               canConnect ? QStringLiteral("Open an interactive SSH session in a terminal window")
                          : refusal(QStringLiteral(" cannot be connected to directly")),
               &SSHConfigDetailView::connectRequested);
    AppButton *deployButton =
        button("configDeployButton", QStringLiteral("Deploy Public Key (ssh-copy-id)"), QStringLiteral("paperplane"),
               AppButtonTone::secondary, canConnect,
               canConnect ? QStringLiteral("Install a public key in ~/.ssh/authorized_keys on ") + entry.effectiveHost()
                          : refusal(QStringLiteral(" cannot receive deployed keys")),
               &SSHConfigDetailView::deployKeyRequested);
    AppButton *copyButton =
        button("configCopyCommandButton", QStringLiteral("Copy SSH Command"), QStringLiteral("doc.on.doc"),
               AppButtonTone::secondary, canConnect,
               // The command exactly as it is copied.
               canConnect ? QStringLiteral("Copy '%1' to clipboard").arg(SSHHostRemoteActuator::sshCommandLine(entry))
                          : refusal(QStringLiteral(" cannot be copied as an ssh command")),
               &SSHConfigDetailView::copyCommandRequested);
    // A nested layout keeps the two action cards contentSpacing apart while the column goes on to
    // add its stretch.
    auto *actions = new QVBoxLayout;
    actions->setSpacing(contentSpacing);
    actions->addWidget(actionCard({ connectButton, deployButton, copyButton }));
    actions->addWidget(actionCard({
        button("configEditButton", QStringLiteral("Edit Entry"), QStringLiteral("pencil"), AppButtonTone::secondary,
               true, std::nullopt, &SSHConfigDetailView::editRequested),
        button("configDeleteButton", QStringLiteral("Delete Entry"), QStringLiteral("trash"),
               AppButtonTone::destructive, true, std::nullopt, &SSHConfigDetailView::deleteRequested),
    }));
    column->addLayout(actions);
    // When the pane is taller than the form, the stretch takes the extra height so the cards stay
    // at the top.
    column->addStretch();
    return form;
}

} // namespace velmora
