// The whole window on each tab over a demo workspace made now: keys made by ssh-keygen, a config
// of example.com hosts at documentation addresses and a known_hosts of those keys, with the
// lists loaded and the hosts' reachability run done, as a person sees the window at work.

#include "ModelScene.h"
#include "SnapshotScene.h"

#include "AppModel.h"
#include "AppModelDependencies.h"
#include "remote/SSHHostReachabilityChecking.h"
#include "shell/AppShellView.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <optional>

namespace velmora::snapshot {

namespace {

// Documentation addresses lead nowhere, and the pictures are taken without a network: the demo's
// hosts answer from this table instead of a connection.
class DemoReachability final : public SSHHostReachabilityChecking {
public:
    QCoro::Task<SSHHostReachabilityCheckResult> check(SSHHostReachabilityTarget target, std::chrono::milliseconds,
                                                      std::shared_ptr<const SSHHostReachabilityStop>) override
    {
        co_return target.host == QStringLiteral("203.0.113.41") ? SSHHostReachabilityCheckResult::unreachable()
                                                                 : SSHHostReachabilityCheckResult::reachable();
    }
};

struct DemoKey {
    const char *file;
    const char *type;
    const char *bits;
    const char *comment;
    const char *passphrase;
};

const DemoKey demoKeys[] = {
    { "id_ed25519", "ed25519", "256", "alex@workstation", "" },
    { "deploy_ecdsa", "ecdsa", "256", "deploy@ci.example.com", "" },
    { "git_ed25519", "ed25519", "256", "alex@git.example.com", "demo passphrase" },
    { "backup_rsa", "rsa", "2048", "backup@example.com", "" },
};

const char demoConfig[] = R"(# Demo workspace
Host web
    HostName 192.0.2.10
    User deploy
    IdentityFile ~/.ssh/deploy_ecdsa

Host db.example.com
    HostName 198.51.100.23
    User postgres
    Port 2222
    IdentityFile ~/.ssh/id_ed25519

Host git.example.com
    HostName 192.0.2.80
    User git
    IdentityFile ~/.ssh/git_ed25519
    IdentitiesOnly yes

Host backup
    HostName 203.0.113.41
    User backup
    IdentityFile ~/.ssh/backup_rsa

Host bastion.example.com
    HostName 198.51.100.7
    User alex
    ForwardAgent yes
)";

// Host and public key file of each known_hosts line.
const std::pair<const char *, const char *> demoKnownHosts[] = {
    { "web.example.com,192.0.2.10", "id_ed25519.pub" },
    { "[db.example.com]:2222,[198.51.100.23]:2222", "deploy_ecdsa.pub" },
    { "git.example.com,192.0.2.80", "git_ed25519.pub" },
    { "backup.example.com,203.0.113.41", "backup_rsa.pub" },
    { "bastion.example.com", "id_ed25519.pub" },
};

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return false;
}

// The demo's files, made once per run of the program.
const QTemporaryDir &demoFiles()
{
    static const auto folder = [] {
        auto made = std::make_unique<QTemporaryDir>();
        for (const DemoKey &key : demoKeys) {
            run(QStringLiteral("ssh-keygen"), { QStringLiteral("-q"), QStringLiteral("-t"), QLatin1String(key.type),
                                                QStringLiteral("-b"), QLatin1String(key.bits), QStringLiteral("-C"),
                                                QLatin1String(key.comment), QStringLiteral("-N"),
                                                QLatin1String(key.passphrase), QStringLiteral("-f"),
                                                made->filePath(QLatin1String(key.file)) });
        }
        QFile config(made->filePath(QStringLiteral("config")));
        if (config.open(QIODevice::WriteOnly))
            config.write(demoConfig);
        QFile knownHosts(made->filePath(QStringLiteral("known_hosts")));
        if (knownHosts.open(QIODevice::WriteOnly)) {
            for (const auto &[hosts, publicKey] : demoKnownHosts) {
                QFile key(made->filePath(QLatin1String(publicKey)));
                (void)key.open(QIODevice::ReadOnly);
                // Type and key, without the comment.
                const QList<QByteArray> fields = key.readAll().trimmed().split(' ');
                knownHosts.write(QByteArray(hosts) + ' ' + fields.value(0) + ' ' + fields.value(1) + '\n');
            }
        }
        return made;
    }();
    return *folder;
}

// How large the window is shown.
enum class WindowSize {
    opening,      // as it opens on a screen with room: the width its tabs ask for, 660 high
    minimum,      // made as small as it goes
    screenScale2, // as it opens on a 1920×1080 screen at a scale of 2: 960×540 less a title bar
};

// The demo workspace as ~/.ssh: the scene's folder is the home while the scene lives, so that
// paths show as a person's would.
class DemoWindowScene : public ModelScene {
public:
    explicit DemoWindowScene(AppTab tab, WindowSize size = WindowSize::opening)
        : ModelScene([](AppModelDependencies &dependencies) {
              dependencies.hostReachabilityChecker = std::make_shared<DemoReachability>();
          },
                     QStringLiteral(".ssh"))
    {
        if (qEnvironmentVariableIsSet("HOME"))
            savedHome_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(folderPath()));
        const QDir source(demoFiles().path());
        for (const QString &name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), workspacePath() + QLatin1Char('/') + name);

        AppModel &model = this->model();
        // A load names its folder when it has ended, agent included.
        model.setLoadedKeysDirectoryPath(std::nullopt);
        model.setLoadedConfigDirectoryPath(std::nullopt);
        model.setLoadedKnownHostsDirectoryPath(std::nullopt);
        model.loadKeys();
        model.loadConfig();
        model.loadKnownHosts();
        (void)QTest::qWaitFor(
            [&] {
                return model.loadedKeysDirectoryPath() && model.loadedConfigDirectoryPath()
                    && model.loadedKnownHostsDirectoryPath();
            },
            60000);
        model.checkConfigHostReachability();
        // The run starts on the next turn.
        (void)QTest::qWaitFor([&] { return model.isCheckingConfigHosts(); }, 1000);
        (void)QTest::qWaitFor([&] { return !model.isCheckingConfigHosts(); }, 60000);
        if (!model.displayedKeys().isEmpty())
            model.setSelectedKeyID(model.displayedKeys().constFirst().id);
        if (!model.displayedConfigEntries().isEmpty())
            model.setSelectedConfigEntryID(model.displayedConfigEntries().constFirst().id());
        if (!model.displayedKnownHostEntries().isEmpty())
            model.setSelectedKnownHostEntryID(model.displayedKnownHostEntries().constFirst().id());
        // The window opens on the Keys tab, and keeps the height that tab needs.
        model.setSelectedTab(AppTab::keys);
        auto *view = new AppShellView(model, TabRoots::standard());
        model.setSelectedTab(tab);
        switch (size) {
        case WindowSize::opening:
            view->setFixedSize(view->sizeHint().expandedTo(QSize(960, 660)));
            break;
        case WindowSize::minimum:
            view->setFixedSize(view->minimumSizeHint());
            break;
        case WindowSize::screenScale2:
            view->setFixedSize(960, 500);
            break;
        }
        setContent(view);
    }

    ~DemoWindowScene() override
    {
        if (savedHome_)
            qputenv("HOME", *savedHome_);
        else
            qunsetenv("HOME");
    }

private:
    std::optional<QByteArray> savedHome_;
};

const SceneRegistration registration {
    { "window", "keys", [] { return new DemoWindowScene(AppTab::keys); } },
    { "window", "config", [] { return new DemoWindowScene(AppTab::config); } },
    { "window", "known-hosts", [] { return new DemoWindowScene(AppTab::knownHosts); } },
    { "window", "settings", [] { return new DemoWindowScene(AppTab::settings); } },
    { "window", "keys-minimum", [] { return new DemoWindowScene(AppTab::keys, WindowSize::minimum); } },
    { "window", "config-minimum", [] { return new DemoWindowScene(AppTab::config, WindowSize::minimum); } },
    { "window", "known-hosts-minimum", [] { return new DemoWindowScene(AppTab::knownHosts, WindowSize::minimum); } },
    { "window", "settings-minimum", [] { return new DemoWindowScene(AppTab::settings, WindowSize::minimum); } },
    { "window", "keys-scale-2", [] { return new DemoWindowScene(AppTab::keys, WindowSize::screenScale2); },
      Pose::none, {}, 2 },
    { "window", "config-scale-2", [] { return new DemoWindowScene(AppTab::config, WindowSize::screenScale2); },
      Pose::none, {}, 2 },
    { "window", "known-hosts-scale-2",
      [] { return new DemoWindowScene(AppTab::knownHosts, WindowSize::screenScale2); }, Pose::none, {}, 2 },
    { "window", "settings-scale-2", [] { return new DemoWindowScene(AppTab::settings, WindowSize::screenScale2); },
      Pose::none, {}, 2 },
};

} // namespace

} // namespace velmora::snapshot
