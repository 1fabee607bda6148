#pragma once

#include "known_hosts/SSHKnownHostsStorage.h"

#include "ModelTest.h"
#include "WidgetHarness.h"

#include <QApplication>

namespace velmora::test {

inline const QString ed25519Key = QStringLiteral("AAAAC3NzaC1lZDI1NTE5AAAAIMF+73uF0jWFMq6oKFujSQGlAFoWJyurX79rUQGvj5BO");

// Entries as read from a known_hosts of these lines, each "<hosts> ssh-ed25519 <key>" unless
// the line holds more than a host.
inline QList<SSHKnownHostEntry> knownHostsOf(const QStringList &lines)
{
    QString file;
    for (const QString &line : lines)
        file += (line.contains(' ') || line.startsWith('#') ? line : line + " ssh-ed25519 " + ed25519Key) + "\n";
    return SSHKnownHostsStorage::parse(file);
}

// A model over fakes holding these entries as loaded from its workspace.
class KnownHostsModelTest : public ModelTest {
protected:
    AppModel &modelWith(const QList<SSHKnownHostEntry> &entries, std::optional<QString> selectedID = std::nullopt)
    {
        model = &createModel();
        model->setOriginalKnownHostEntries(entries);
        model->setKnownHostEntries(entries);
        model->setSelectedKnownHostEntryID(std::move(selectedID));
        model->setLoadedKnownHostsDirectoryPath(model->sshDirectoryPath());
        return *model;
    }

    template<typename W>
    W *show(W *widget)
    {
        harness.show(widget);
        QApplication::processEvents();
        return widget;
    }

    AppModel *model = nullptr;
    WidgetHarness harness;
};

} // namespace velmora::test
