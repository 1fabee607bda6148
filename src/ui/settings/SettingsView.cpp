#include "settings/SettingsView.h"

#include "SystemTrayWatcher.h"
#include "XdgOpen.h"
#include "common/AppError.h"
#include "kit/controls/StartFromView.h"
#include "settings/ClipboardSafetyCard.h"
#include "settings/ExternalToolsCard.h"
#include "settings/MinimizeToMenuBarCard.h"
#include "settings/QFileDialogFileChooser.h"
#include "settings/ReadOnlyModeCard.h"
#include "settings/SSHConfigBackupsCard.h"
#include "settings/SSHConfigFormattingCard.h"
#include "settings/SSHDirectoryCard.h"
#include "settings/SettingsFooter.h"
#include "kit/forms/AppFormMenuPicker.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// The width at which every entry's title shows whole in the picker's label.
int widthForEveryEntry(const AppFormMenuPicker *picker)
{
    const QFontMetrics metrics = picker->fontMetrics();
    const int label = picker->sizeHint().width() - metrics.horizontalAdvance(picker->selectedTitle());
    int widest = 0;
    for (const AppFormMenuItem &item : picker->items())
        widest = std::max(widest, metrics.horizontalAdvance(item.title));
    return label + widest;
}

// All pickers of the tab share one width: 128, or more where the desktop's font needs it for
// an entry such as "30 seconds".
void alignPickers(const QList<AppFormMenuPicker *> &pickers)
{
    int width = 128;
    for (const AppFormMenuPicker *picker : pickers)
        width = std::max(width, widthForEveryEntry(picker));
    for (AppFormMenuPicker *picker : pickers)
        picker->setFixedWidth(width);
}

// The footer's link in the browser. When nothing opens it, the failure says why as the folder
// openers' notices do, and whoever started it shows it.
QCoro::Task<void> openFooterLink(std::function<QCoro::Task<void>(QUrl)> openLink)
{
    const QUrl link = SettingsFooter::linkUrl();
    try {
        co_await openLink(link);
    } catch (...) {
        const QString reason = errorDescription(std::current_exception());
        throw XdgOpenError(QStringLiteral("No browser to open ") + link.toString()
                           + (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')));
    }
}

} // namespace

SettingsView::Desktop SettingsView::Desktop::live()
{
    // The tray the window hides in: without it the window never hides, whatever the setting says.
    const std::shared_ptr<SystemTrayWatcher> tray = SystemTrayWatcher::shared();
    return { std::make_shared<QFileDialogFileChooser>(), [tray] { return tray->isAvailable(); },
             [tray](QObject *context, std::function<void()> changed) {
                 QObject::connect(tray.get(), &SystemTrayWatcher::availabilityChanged, context, std::move(changed));
             },
             [](QUrl link) { return XdgOpen().open(std::move(link)); } };
}

SettingsView::SettingsView(AppModel &model, Desktop desktop, QWidget *parent)
    : VerticalScrollArea(parent)
    , externalTools_(new ExternalToolsCard(model, desktop.fileChooser))
{
    setObjectName(QStringLiteral("settingsView"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("settingsColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(18);
    layout->addWidget(new ReadOnlyModeCard(model));
    layout->addWidget(new ClipboardSafetyCard(model));
    layout->addWidget(new MinimizeToMenuBarCard(model, desktop.hasSystemTray, desktop.followSystemTray));
    layout->addWidget(new SSHConfigFormattingCard(model));
    layout->addWidget(new SSHConfigBackupsCard(model));
    layout->addWidget(new SSHDirectoryCard(model, desktop.fileChooser));
    layout->addWidget(externalTools_);
    auto *footerRow = new QHBoxLayout;
    footerRow->addStretch(1);
    auto *footer = new SettingsFooter;
    connect(footer, &SettingsFooter::linkClicked, this,
            [this, &model, openLink = desktop.openLink] {
                if (openLink)
                    startFromView(this, &model, [openLink] { return openFooterLink(openLink); });
            });
    footerRow->addWidget(footer);
    layout->addLayout(footerRow);
    layout->addStretch(1);
    alignPickers(column->findChildren<AppFormMenuPicker *>());
    setWidget(column);
    // The window's own colour shows through, as behind the other tabs.
    column->setAutoFillBackground(false);
}

void SettingsView::showEvent(QShowEvent *event)
{
    VerticalScrollArea::showEvent(event);
    if (!event->spontaneous())
        externalTools_->refreshStatus();
}

} // namespace velmora
