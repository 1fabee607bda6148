// Sheets at their tallest on a 1920×1080 screen at a scale of 2, as such a desktop shows them: the
// Host editor with eight rows and its error line, and a deployment that failed with ssh-copy-id's
// whole transcript. The screen's 540 points less the title bar's room are all they get.

#include "SnapshotScene.h"

#include "config/SSHConfigHostEditorState.h"
#include "config/SSHConfigHostEditorView.h"
#include "config/SSHConfigWriter.h"
#include "keys/DeployKeyFromKeysTabView.h"
#include "kit/forms/AppFormTextField.h"
#include "remote/SSHHostRemoteActionError.h"

#include <QApplication>
#include <QStringList>

namespace velmora::snapshot {

namespace {

// 1080 pixels at a scale of 2, less the 40 pixels of the screen kept for a title bar.
constexpr int roomAtScale2 = 540 - 20;

QCoro::Task<void> refuse(SSHConfigHostSaveRequest)
{
    throw SSHConfigWriterError(SSHConfigWriterError::Kind::hostAlreadyNamed, QStringLiteral("bastion"));
    co_return;
}

QWidget *tallHostEditor()
{
    auto *sheet = new SSHConfigHostEditorView(QStringLiteral("~/.ssh/config"), {}, refuse);
    SSHConfigHostEditorState *state = sheet->state();
    sheet->findChild<AppFormTextField *>(QStringLiteral("hostAlias"))->setText(QStringLiteral("bastion"));
    state->setHost(QStringLiteral("bastion"));
    for (const QString &name : { QStringLiteral("IdentitiesOnly"), QStringLiteral("PasswordAuthentication"),
                                 QStringLiteral("PubkeyAuthentication"), QStringLiteral("KbdInteractiveAuthentication") })
        state->addProperty(name);
    sheet->setAvailableHeight(roomAtScale2);
    sheet->submit();
    QApplication::processEvents();
    return sheet;
}

QCoro::Task<void> failWithTranscript()
{
    QStringList lines { QStringLiteral("/usr/bin/ssh-copy-id: INFO: Source of key(s) to be installed: "
                                       "\"/home/alex/.ssh/id_work.pub\"") };
    for (int attempt = 1; lines.size() < 39; ++attempt)
        lines.append(QStringLiteral("/usr/bin/ssh-copy-id: INFO: attempt %1 to log in with the new key(s)").arg(attempt));
    lines.append(QStringLiteral("deploy@192.0.2.10: Permission denied (publickey,password)."));
    throw SSHHostRemoteActionError::deployFailed(lines.join(QLatin1Char('\n')));
    co_return;
}

QWidget *deployWithTranscript()
{
    SSHKeyItem key;
    key.name = QStringLiteral("id_work");
    key.filePath = QStringLiteral("/home/alex/.ssh/id_work");
    key.id = key.filePath;
    key.privateKeyPath = key.filePath;
    key.publicKeyPath = key.filePath + QStringLiteral(".pub");
    key.kind = SSHKeyKind::completePair;
    auto *sheet = new DeployKeyFromKeysTabView(
        key, QStringLiteral("~/.ssh/config"), [](auto &&...) { return failWithTranscript(); },
        [](auto &&...) { return failWithTranscript(); });
    sheet->targetField()->setText(QStringLiteral("deploy@192.0.2.10"));
    sheet->setAvailableHeight(roomAtScale2);
    sheet->submit();
    QApplication::processEvents();
    return sheet;
}

const SceneRegistration registration {
    { "window", "sheet-add-host-tallest-scale-2", tallHostEditor, Pose::none, {}, 2 },
    { "window", "sheet-deploy-transcript-scale-2", deployWithTranscript, Pose::none, {}, 2 },
};

} // namespace

} // namespace velmora::snapshot
