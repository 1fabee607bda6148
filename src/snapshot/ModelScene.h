#pragma once

#include "keys/KeyTypes.h"

#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmora {
class AppModel;
struct AppModelDependencies;
}

namespace velmora::snapshot {

// A scene over an application model of its own: the production services, with settings and a
// workspace in a folder that goes with the scene, so that no scene reads or writes the user's
// files. Its lists count as loaded, so that nothing loads unless a scene asks. Its children,
// content first, are deleted before the model they show.
class ModelScene : public QWidget {
public:
    // A scene may replace production services (say, with one that holds a load open), and name
    // its workspace folder.
    explicit ModelScene(const std::function<void(AppModelDependencies &)> &adjustDependencies = {},
                        const QString &workspaceName = QStringLiteral("ssh"));
    ~ModelScene() override;

    [[nodiscard]] AppModel &model() const { return *model_; }
    [[nodiscard]] QString workspacePath() const;
    // The folder that holds the workspace and the settings.
    [[nodiscard]] QString folderPath() const { return folder_.path(); }
    // A key of the workspace as the key store would list it, made up without any file: an
    // ED25519 key created on that day of January 2024, with a fingerprint of the usual length
    // when it has a public key.
    [[nodiscard]] SSHKeyItem sampleKey(const QString &name, const QString &fileName, SSHKeyKind kind, int day) const;
    // Shows the widget as the whole scene.
    void setContent(QWidget *content);

private:
    QTemporaryDir folder_;
    QString workspaceName_;
    std::unique_ptr<AppModel> model_;
};

} // namespace velmora::snapshot
