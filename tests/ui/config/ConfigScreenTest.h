#pragma once

#include "ModelTest.h"
#include "WidgetHarness.h"

#include "config/SSHConfigEntry.h"

#include <QDir>

#include <utility>

namespace velmora::test {

// A Host block with the directives given, keyword and value, in order.
[[nodiscard]] inline SSHConfigEntry block(const QString &host, const QList<std::pair<QString, QString>> &directives = {},
                                          int lineNumber = 1)
{
    const SSHConfigEntry entry = configEntry(host, lineNumber);
    QList<SSHConfigField> fields = entry.fields();
    for (const auto &[name, value] : directives)
        fields.append({ QStringLiteral("%1:%2").arg(entry.id()).arg(fields.size()), name, value, name.toLower() });
    return withFields(entry, fields);
}

// A model of its own over `fakes`, for a table whose rows each need a fresh one; its first
// ssh-keygen check has ended.
[[nodiscard]] inline std::unique_ptr<AppModel> modelOver(FakeServices &fakes, QList<SSHConfigEntry> entries)
{
    auto model = std::make_unique<AppModel>(QList<SSHKeyItem> {}, std::move(entries), std::nullopt, fakes.dependencies());
    settleBackgroundChecks();
    return model;
}

// Screens of the Config tab over the fake-service model, in a window of the reference palette.
class ConfigScreenTest : public ModelTest {
protected:
    // A model whose workspace is ~/.ssh and whose config loads answer at once with `entries`.
    AppModel &loadedModel(QList<SSHConfigEntry> entries)
    {
        fakes.configStorage->calls.loadEntries.answerWith(entries);
        AppModel &model = createModel({}, entries);
        model.setSSHDirectoryPath(QDir::homePath() + QStringLiteral("/.ssh"));
        model.setLoadedConfigDirectoryPath(model.sshDirectoryPath());
        if (!entries.isEmpty())
            model.setSelectedConfigEntryID(entries.first().id());
        return model;
    }

    WidgetHarness harness;
};

} // namespace velmora::test
