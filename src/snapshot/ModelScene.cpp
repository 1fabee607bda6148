/*
 * Builds an application model from the production services over a temporary folder. A settings
 * file and a workspace subfolder are made there, and the settings point the ssh directory at that
 * subfolder. An optional callback may swap services before the model takes them. Content goes into
 * the scene's zero-margin layout, and the destructor removes it while the model still exists.
 */
#include "ModelScene.h"

#include "AppModel.h"
#include "AppPreferences.h"
#include "SettingsStore.h"
#include "common/FileSystem.h"

#include <QDir>
#include <QVBoxLayout>

namespace velmora::snapshot {

// Members are built in declaration order, so folder_ has made its temporary folder before the body
// uses its path.
ModelScene::ModelScene(const std::function<void(AppModelDependencies &)> &adjustDependencies,
                       const QString &workspaceName)
    : workspaceName_(workspaceName)
{
    QDir(folder_.path()).mkdir(workspaceName_);
    auto settings = std::make_shared<JsonSettingsStore>(folder_.filePath(QStringLiteral("settings.json")));
    // Written before the preferences and key store are built over these settings.
    settings->setValue(QStringLiteral("sshDirectoryPath"), workspacePath());
    auto preferences = std::make_shared<AppPreferences>(settings);
    const SSHKeyStore keyStore(std::make_shared<const FileSystem>(), preferences->sshKeygenPath());
    AppModelDependencies dependencies = AppModelDependencies::live(keyStore, preferences);
    // The default is an empty callback, which is skipped rather than called.
    if (adjustDependencies)
        adjustDependencies(dependencies);
    model_ = std::make_unique<AppModel>(QList<SSHKeyItem> {}, QList<SSHConfigEntry> {}, std::nullopt,
                                        std::move(dependencies));
    // The lists count as loaded from the empty workspace: a tab shown in a scene would otherwise
    // start a load that the picture does not wait for and that outlives the scene's model.
    const QString path = model_->sshDirectoryPath();
    model_->setLoadedKeysDirectoryPath(path);
    model_->setLoadedConfigDirectoryPath(path);
    model_->setLoadedKnownHostsDirectoryPath(path);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

ModelScene::~ModelScene()
{
    // Members are destroyed after this body and before QWidget deletes its children, so without
    // this loop the content would outlive model_.
    for (QObject *child : findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
}

QString ModelScene::workspacePath() const { return folder_.filePath(workspaceName_); }

SSHKeyItem ModelScene::sampleKey(const QString &name, const QString &fileName, SSHKeyKind kind, int day) const
{
    SSHKeyItem key;
    key.filePath = workspacePath() + QLatin1Char('/') + fileName;
    key.id = key.filePath;
    key.name = name;
    key.kind = kind;
    if (kind != SSHKeyKind::publicKey)
        key.privateKeyPath = key.filePath;
    // A public key is its own public path, a private key has none, and any other kind gets the
    // file path plus .pub, as in <workspace>/work.pub.
    if (kind != SSHKeyKind::privateKey)
        key.publicKeyPath = kind == SSHKeyKind::publicKey ? key.filePath : key.filePath + QStringLiteral(".pub");
    key.type = QStringLiteral("ED25519");
    // The file name followed by a fixed tail, cut to 43 characters.
    key.fingerprint = key.publicKeyPath
        ? QStringLiteral("SHA256:") + QString(fileName + QStringLiteral("q8Zr4kT0m2bWcXyVnJ5aPe7LhG1sUoD9fR3iK6tY")).left(43)
        : QStringLiteral("Unavailable");
    key.comment = key.publicKeyPath ? QStringLiteral("No comment") : QStringLiteral("No public key");
    key.createdAt = QDateTime(QDate(2024, 1, day), QTime(12, 0), Qt::UTC);
    return key;
}

void ModelScene::setContent(QWidget *content) { layout()->addWidget(content); }

} // namespace velmora::snapshot
