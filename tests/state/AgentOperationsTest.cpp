#include "ModelTest.h"

#include "AwaitTask.h"
#include "keys/SSHAgentError.h"

using namespace velmora;
using test::keyItem;
using test::noticeOf;

namespace {

class AgentOperationsTest : public test::ModelTest {
protected:
    AppModel &createAgentModel(QList<SSHKeyItem> keys = { keyItem("work", "2024-01-01T00:00:00Z") })
    {
        AppModel &model = createModel(std::move(keys));
        model.setKeyErrorMessage("earlier");
        fakes.log.clear();
        return model;
    }
};

} // namespace

// The keyring is named only when it took the passphrase; when it would not, the key is still in
// the agent: a warning that says why, never a failure.
TEST_F(AgentOperationsTest, AnAddedKeyIsAnnouncedAfterTheRefreshNamingTheKeyringOnlyWhenItStoredThePassphrase)
{
    struct Case {
        const char *name;
        bool storeInKeychain;
        SSHAgentAddResult result;
        QString notice;
    };
    const Case cases[] = {
        { "agent only", false, {}, "success: Added work to ssh-agent" },
        { "keyring asked, nothing to store", true, {}, "success: Added work to ssh-agent" },
        { "keyring stored it", true, { .passphraseStored = true }, "success: Added work to ssh-agent and keyring" },
        { "keyring refused", true, { .keyringFailure = "No keyring service (Secret Service) is running." },
          "warning: Added work to ssh-agent, but its passphrase was not stored in the keyring: No keyring service "
          "(Secret Service) is running." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppModel &model = createAgentModel();
        model.setReadOnlyModeEnabled(true);
        QSet<QString> fingerprintsAtNotice;
        QObject::connect(&model, &AppModel::notificationChanged, &model,
                [&] { fingerprintsAtNotice = model.loadedAgentFingerprints(); });

        auto task = model.addSelectedKeyToAgent(QString("secret"), c.storeInKeychain);
        EXPECT_EQ(fakes.agentService->calls.addKey.last().arguments,
                  std::make_tuple(QString("/w/work"), std::optional<QString>("secret"), c.storeInKeychain));
        fakes.agentService->calls.addKey.last().gate.resolve(c.result);
        EXPECT_EQ(model.notification(), std::nullopt);
        fakes.agentService->calls.loadedFingerprints.last().gate.resolve({ "SHA256:work" });
        test::awaitTask(std::move(task));

        EXPECT_EQ(fingerprintsAtNotice, QSet<QString> { "SHA256:work" });
        EXPECT_EQ(noticeOf(model), c.notice);
        EXPECT_EQ(model.keyErrorMessage(), "earlier");
    }
}

TEST_F(AgentOperationsTest, AFailedAddReachesTheCallerUntouchedAndAnnouncesNothing)
{
    const SSHAgentError failures[] = {
        SSHAgentError::passphraseRequired(),
        SSHAgentError::incorrectPassphrase(),
        SSHAgentError::commandFailed("Could not open a connection to your authentication agent."),
    };
    for (const SSHAgentError &failure : failures) {
        SCOPED_TRACE(failure.description().toStdString());
        AppModel &model = createAgentModel();
        fakes.agentService->calls.addKey.failWith(failure);
        try {
            test::awaitTask(model.addSelectedKeyToAgent(std::nullopt, true));
            ADD_FAILURE() << "the add did not fail";
        } catch (const SSHAgentError &error) {
            EXPECT_EQ(error, failure);
        }
        EXPECT_EQ(fakes.log.calls(), QStringList { "agent.addKey" });
        EXPECT_EQ(model.notification(), std::nullopt);
        EXPECT_EQ(model.keyErrorMessage(), "earlier");
    }
}

TEST_F(AgentOperationsTest, ARemovedKeyIsNamedByBothPathsAndAnnouncedAfterTheRefresh)
{
    AppModel &model = createAgentModel({ keyItem("card", "2024-01-01T00:00:00Z", SSHKeyKind::publicKey) });
    fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});

    test::awaitTask(model.addSelectedKeyToAgent(std::nullopt, false));
    EXPECT_TRUE(fakes.log.calls().isEmpty()) << "a public key alone cannot be added";

    fakes.agentService->calls.removeKey.answerWith();
    test::awaitTask(model.removeSelectedKeyFromAgent());
    EXPECT_EQ(fakes.agentService->calls.removeKey[0].arguments,
              std::make_tuple(std::optional<QString>(), std::optional<QString>("/w/card.pub")));
    EXPECT_EQ(fakes.log.calls(), QStringList({ "agent.removeKey", "agent.loadedFingerprints" }));
    EXPECT_EQ(noticeOf(model), "success: Removed card from ssh-agent");

    fakes.agentService->calls.removeKey.failWith(SSHAgentError::commandFailed("no agent"));
    model.setNotification(std::nullopt);
    EXPECT_THROW(test::awaitTask(model.removeSelectedKeyFromAgent()), SSHAgentError);
    EXPECT_EQ(model.notification(), std::nullopt);
}
