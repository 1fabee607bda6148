// The Keys tab: the pairs with a protected key selected that ssh-agent holds, the other keys, a
// load in progress, a load error and an empty workspace.

#include "HeldServiceScene.h"
#include "HeldWaits.h"
#include "ModelScene.h"
#include "SnapshotScene.h"

#include "AppModel.h"
#include "AppModelDependencies.h"
#include "keys/SSHKeyList.h"
#include "keys/SSHKeysView.h"
#include "kit/lists/AppListView.h"

#include <stdexcept>

namespace velmora::snapshot {

namespace {

constexpr QSize tabSize(960, 594);

// Key storage whose loads stay open until the scene goes, so that the tab shows a load in
// progress; everything else is the production storage's.
class HeldKeyStorage final : public SSHKeyStorageManaging {
public:
    // The production storage, which does everything but the loads.
    void wrap(std::shared_ptr<SSHKeyStorageManaging> storage) { storage_ = std::move(storage); }

    // Ends every held load with an error; they finish before this returns.
    void release() { waits_.release(); }

    QCoro::Task<SSHKeyInventory> loadKeys(QString) override
    {
        co_await waits_.wait();
        throw std::runtime_error("The scene was closed.");
    }
    QCoro::Task<void> updateSSHKeygenPath(QString path) override { return storage_->updateSSHKeygenPath(path); }
    QCoro::Task<QString> publicKeyContents(SSHKeyItem item) override { return storage_->publicKeyContents(item); }
    QCoro::Task<QString> privateKeyContents(SSHKeyItem item) override { return storage_->privateKeyContents(item); }
    QCoro::Task<void> deleteKey(SSHKeyItem item) override { return storage_->deleteKey(item); }
    QCoro::Task<void> updateComment(SSHKeyItem item, QString comment) override
    {
        return storage_->updateComment(item, comment);
    }
    QCoro::Task<void> changePassphrase(SSHKeyItem item, QString oldPassphrase, QString newPassphrase) override
    {
        return storage_->changePassphrase(item, oldPassphrase, newPassphrase);
    }
    QCoro::Task<SSHKeyRenameResult> rename(SSHKeyItem item, QString newName) override
    {
        return storage_->rename(item, newName);
    }
    QCoro::Task<QString> duplicate(SSHKeyItem item, QString newName) override
    {
        return storage_->duplicate(item, newName);
    }
    QCoro::Task<QString> generateKey(SSHKeyGenerationRequest request, QString directoryPath) override
    {
        return storage_->generateKey(request, directoryPath);
    }
    QCoro::Task<QString> availableKeyName(QString baseName, QString directoryPath) override
    {
        return storage_->availableKeyName(baseName, directoryPath);
    }
    QCoro::Task<QSet<QString>> existingKeyFileNames(QString directoryPath) override
    {
        return storage_->existingKeyFileNames(directoryPath);
    }

private:
    std::shared_ptr<SSHKeyStorageManaging> storage_;
    HeldWaits waits_;
};

// A scene whose key loads never end while it is shown.
using LoadingScene = HeldServiceScene<HeldKeyStorage, &AppModelDependencies::keyStorage>;

// A sample key of the scene's workspace with the type, comment and protection given.
SSHKeyItem sampleKey(const ModelScene &scene, const QString &fileName, SSHKeyKind kind, const QString &type,
                     const QString &comment, int day, bool isProtected = false)
{
    SSHKeyItem key = scene.sampleKey(fileName, fileName, kind, day);
    key.type = type;
    if (key.publicKeyPath)
        key.comment = comment;
    key.isPassphraseProtected = isProtected;
    return key;
}

// Pairs and other keys in the model as loaded from its workspace; the main pair is protected and
// ssh-agent holds it.
void holdSampleKeys(ModelScene &scene, SSHKeyListKind list, const QString &selectedFileName)
{
    AppModel &model = scene.model();
    const SSHKeyItem main = sampleKey(scene, QStringLiteral("id_ed25519"), SSHKeyKind::completePair,
                                      QStringLiteral("ED25519"), QStringLiteral("alex@workstation"), 12, true);
    model.setKeys({ main,
                    sampleKey(scene, QStringLiteral("github-deploy"), SSHKeyKind::completePair,
                              QStringLiteral("ED25519"), QStringLiteral("deploy key for the website repository"), 9),
                    sampleKey(scene, QStringLiteral("id_rsa"), SSHKeyKind::completePair, QStringLiteral("RSA"),
                              QStringLiteral("alex@old-laptop"), 4, true),
                    sampleKey(scene, QStringLiteral("backup-server-ecdsa-with-a-rather-long-name"),
                              SSHKeyKind::completePair, QStringLiteral("ECDSA"), QStringLiteral("No comment"), 2) });
    model.setOtherKeys({ sampleKey(scene, QStringLiteral("legacy_dsa_replacement"), SSHKeyKind::privateKey,
                                   QStringLiteral("RSA"), {}, 8),
                         sampleKey(scene, QStringLiteral("yubikey.pub"), SSHKeyKind::publicKey,
                                   QStringLiteral("Security Key ECDSA"), QStringLiteral("alex@yubikey"), 6) });
    model.setLoadedAgentFingerprints({ main.fingerprint });
    model.setSelectedKeyList(list);
    model.setSelectedKeyID(scene.workspacePath() + QLatin1Char('/') + selectedFileName);
}

QWidget *keysTab(SSHKeyListKind list, const QString &selectedFileName)
{
    auto *scene = new ModelScene;
    holdSampleKeys(*scene, list, selectedFileName);
    auto *view = new SSHKeysView(scene->model());
    view->setFixedSize(tabSize);
    scene->setContent(view);
    return scene;
}

// The key rows alone, the pointer on the second one.
QWidget *hoveredRow()
{
    auto *scene = new ModelScene;
    holdSampleKeys(*scene, SSHKeyListKind::completePairs, QStringLiteral("id_ed25519"));
    scene->model().setSearchText(QStringLiteral("i")); // three of the four pairs
    auto *list = new SSHKeyList(scene->model());
    list->setObjectName(QStringLiteral("keyRows"));
    const int row = list->view()->sizeHintForRow(0);
    list->setFixedSize(320, 3 * row + SSHKeyList::rowSpacing);
    scene->setContent(list);
    return scene;
}

// The tab over a workspace with no keys, with or without a load error.
QWidget *withoutKeys(std::optional<QString> error)
{
    auto *scene = new ModelScene;
    scene->model().setKeyErrorMessage(std::move(error));
    auto *view = new SSHKeysView(scene->model());
    view->setFixedSize(tabSize);
    scene->setContent(view);
    return scene;
}

QWidget *loading()
{
    auto *scene = new LoadingScene;
    scene->model().loadKeys();
    auto *view = new SSHKeysView(scene->model());
    view->setFixedSize(tabSize);
    scene->setContent(view);
    return scene;
}

const SceneRegistration registration {
    { "keys", "pairs", [] { return keysTab(SSHKeyListKind::completePairs, QStringLiteral("id_ed25519")); } },
    { "keys", "row-hover", [] { return hoveredRow(); }, Pose::hover, QStringLiteral("keyRows") },
    { "keys", "list-focus", [] { return keysTab(SSHKeyListKind::completePairs, QStringLiteral("id_ed25519")); },
      Pose::focus, QStringLiteral("keyList") },
    { "keys", "filter", [] { return keysTab(SSHKeyListKind::completePairs, QStringLiteral("id_ed25519")); },
      Pose::openPopup, QStringLiteral("filterKeys") },
    { "keys", "other-keys", [] { return keysTab(SSHKeyListKind::otherKeys, QStringLiteral("legacy_dsa_replacement")); } },
    { "keys", "loading", [] { return loading(); } },
    { "keys", "error",
      [] {
          return withoutKeys(QStringLiteral(
              "Unable to load SSH keys: The SSH workspace directory does not exist: ~/.ssh-work"));
      } },
    { "keys", "empty", [] { return withoutKeys(std::nullopt); } },
};

} // namespace

} // namespace velmora::snapshot
