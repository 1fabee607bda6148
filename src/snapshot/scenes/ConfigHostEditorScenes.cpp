// The Host block editor: a new block, an edited block with a keyword from the file outside the
// catalogue, refused saves, and its menus open.

#include "SnapshotScene.h"

#include "config/SSHConfigChangedOnDiskError.h"
#include "config/SSHConfigHostBlockChecker.h"
#include "config/SSHConfigHostEditorState.h"
#include "config/SSHConfigHostEditorView.h"
#include "config/SSHConfigWriter.h"

#include <QApplication>

#include <optional>

namespace velmora::snapshot {

namespace {

const QString configPath = QStringLiteral("~/.ssh/config");

QList<SSHConfigIdentityFileOption> loadedKeys()
{
    return { { QStringLiteral("deploy"), QStringLiteral("~/.ssh/deploy") },
             { QStringLiteral("work"), QStringLiteral("~/.ssh/work") },
             { QStringLiteral("Work"), QStringLiteral("~/keys/work") },
             { QStringLiteral("R&D lab"), QStringLiteral("~/.ssh/r&d") } };
}

SSHConfigEntry editedEntry(bool identityFileFirst = false)
{
    const auto field = [](const char *name, const char *value) {
        const QString keyword = QString::fromLatin1(name);
        return SSHConfigField { keyword, keyword, QString::fromLatin1(value), keyword.toLower() };
    };
    return SSHConfigEntry::assembled(QStringLiteral("/home/me/.ssh/config:4:build build.internal"),
             QStringLiteral("build build.internal"),
             4,
             identityFileFirst
                 ? QList { field("Host", "build build.internal"), field("IdentityFile", "~/.ssh/deploy"),
                           field("HostName", "build.example.com") }
                 : QList { field("Host", "build build.internal"), field("HostName", "build.example.com"),
                           field("User", "ci"), field("IdentityFile", "~/.ssh/deploy"), field("UseKeychain", "yes"),
                           field("ForwardAgent", "yes") });
}

const QString patterns = QStringLiteral("build build.internal");

// The block had changed on disk; the list now has it once under its Host line.
QCoro::Task<void> refuse(SSHConfigHostSaveRequest)
{
    throw SSHConfigChangedOnDiskError(SSHConfigChangedOnDiskError::Press::saveChanges, patterns, std::nullopt);
    co_return;
}

QCoro::Task<void> refuseAsSSH(SSHConfigHostSaveRequest)
{
    throw SSHConfigCheckError::refusedBySSH({ { QStringLiteral("Bad port '99999'."), true } });
    co_return;
}

// The block had changed on disk, and the file no longer has it under its Host line.
QCoro::Task<void> refuseAsGone(SSHConfigHostSaveRequest)
{
    throw SSHConfigChangedOnDiskError(SSHConfigChangedOnDiskError::Press::saveChanges, patterns,
                                      SSHConfigWriterError(SSHConfigWriterError::Kind::hostBlockGone, patterns));
    co_return;
}

QCoro::Task<void> accept(SSHConfigHostSaveRequest) { co_return; }

QWidget *newBlock()
{
    return new SSHConfigHostEditorView(configPath, loadedKeys(), accept);
}

QWidget *editedBlock() { return new SSHConfigHostEditorView(editedEntry(), configPath, loadedKeys(), accept); }

// Every row has a key button, shown on IdentityFile rows only: the first row is the one the pose finds.
QWidget *identityFileFirst()
{
    return new SSHConfigHostEditorView(editedEntry(true), configPath, loadedKeys(), accept);
}

// The edited block after the model refused it, with what the user typed still there: the block
// had changed on disk (and is, or is no longer, in the file under its Host line), or ssh would
// not read it.
QWidget *refusedBlock(SSHConfigHostEditorView::SaveAction save, std::optional<QString> port = std::nullopt)
{
    auto *sheet = new SSHConfigHostEditorView(editedEntry(), configPath, loadedKeys(), std::move(save));
    SSHConfigHostEditorState *state = sheet->state();
    state->setPropertyValue(state->properties().at(0).id, QStringLiteral("build-2.example.com"));
    state->setPropertyValue(state->properties().at(1).id, QStringLiteral("release"));
    if (port) {
        state->addProperty(QStringLiteral("Port"));
        state->setPropertyValue(state->properties().last().id, *port);
    }
    sheet->submit();
    QApplication::processEvents();
    return sheet;
}

const SceneRegistration registration {
    { "config", "host-editor-add", newBlock },
    { "config", "host-editor-edit", editedBlock },
    { "config", "host-editor-error", [] { return refusedBlock(refuse); } },
    { "config", "host-editor-refused-by-ssh", [] { return refusedBlock(refuseAsSSH, QStringLiteral("99999")); } },
    { "config", "host-editor-block-gone", [] { return refusedBlock(refuseAsGone); } },
    { "config", "host-editor-identity-menu", identityFileFirst, Pose::openPopup, "propertyIdentityFileMenu" },
    { "config", "host-editor-keyword-menu", newBlock, Pose::openPopup, "propertyPicker" },
    { "config", "host-editor-add-menu", newBlock, Pose::openPopup, "addProperty" },
};

} // namespace

} // namespace velmora::snapshot
