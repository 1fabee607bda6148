/*
 * Checks the tray menu that StatusMenuController builds from the model. The tests cover which keys
 * it lists and in what order; which copy actions each key enables; the placeholder when there are
 * no keys; filling in once the keys load; copying a listed key; and the Open App and Quit App
 * items. The menu is compared as text lines made by linesOf. opensListing pops the menu open and
 * polls it, because the model loads asynchronously. The fixture counts the show and quit callbacks
 * it hands to the controller.
 */
#include "ModelTest.h"

#include "shell/StatusMenuController.h"

#include <QMenu>
#include <QTest>

using namespace velmora;
using test::keyItem;

namespace {

// The menu as a person reads it: one line per item, "---" for a separator, a submenu's items
// in brackets, "(off)" after a disabled item.
QStringList linesOf(const QMenu &menu)
{
    // Builds the lines recursively. For example, a private-key-only entry reads "deploy - deploy
    // [Copy Public Key (off), Copy Private Key]".
    QStringList lines;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator()) {
            lines.append("---");
            continue;
        }
        QString line = action->text();
        // "(off)" is added before any submenu brackets.
        if (!action->isEnabled())
            line += " (off)";
        if (const QMenu *submenu = action->menu())
            line += " [" + linesOf(*submenu).join(", ") + "]";
        lines.append(line);
    }
    return lines;
}

// Returns the first action whose raw text matches exactly, including any & mnemonic markers, or
// null if none does.
QAction *itemNamed(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The tail of every listing: a separator, then the two app items.
const QStringList appItems = { "---", "Open App", "Quit App" };

class StatusMenuControllerTest : public test::ModelTest {
protected:
    StatusMenuController &createController(AppModel &model)
    {
        controller_ = std::make_unique<StatusMenuController>(
            model, [this] { ++showRequests; }, [this] { ++quitRequests; });
        return *controller_;
    }

    void TearDown() override
    {
        // The controller and its menu go before ModelTest tears down the model.
        controller_.reset();
        ModelTest::TearDown();
    }

    // Opens the menu as the tray does and waits until it lists `expected`.
    static ::testing::AssertionResult opensListing(QMenu &menu, const QStringList &expected)
    {
        // Pops up only when the menu is closed, so later calls check the same open menu.
        if (!menu.isVisible())
            menu.popup(QPoint(0, 0));
        if (QTest::qWaitFor([&] { return linesOf(menu) == expected; }))
            return ::testing::AssertionSuccess();
        // On failure, reports the last lines seen, joined by " | ".
        return ::testing::AssertionFailure() << "the menu lists " << qPrintable(linesOf(menu).join(" | "));
    }

    int showRequests = 0;
    int quitRequests = 0;

private:
    std::unique_ptr<StatusMenuController> controller_;
};

struct KeySetCase {
    const char *name;
    SSHKeyInventory inventory;
    QStringList keyLines;
};

// The name differs from the file name, so the listed line shows the name first and the file name
// second.
SSHKeyItem workKey()
{
    SSHKeyItem key = keyItem("id_ed25519", "2024-01-01T00:00:00Z");
    key.name = "work";
    return key;
}

// Six pairs and six other keys, one created each day, so that the newest ten are k12 to k03.
SSHKeyInventory twelveKeys()
{
    SSHKeyInventory inventory;
    for (int day = 1; day <= 12; ++day) {
        const QString name = QString("k%1").arg(day, 2, 10, QChar('0'));
        const QString created = QString("2024-01-%1T00:00:00Z").arg(day, 2, 10, QChar('0'));
        if (day % 2 == 0)
            inventory.completePairs.append(keyItem(name, created));
        else
            inventory.otherKeys.append(keyItem(name, created, SSHKeyKind::privateKey));
    }
    return inventory;
}

QStringList twelveKeysListed()
{
    QStringList lines;
    for (int day = 12; day >= 3; --day) {
        const QString name = QString("k%1").arg(day, 2, 10, QChar('0'));
        // For example, day 12 gives "k12 - k12 [Copy Public Key, Copy Private Key]", while day 11,
        // a lone private key, has Copy Public Key (off).
        lines.append(name + " - " + name + " [Copy Public Key" + (day % 2 == 0 ? "" : " (off)") + ", Copy Private Key]");
    }
    return lines;
}

const KeySetCase keySetCases[] = {
    { "NoKeys", {}, { "No SSH keys found (off)" } },
    { "TwelveKeysNewestTenFirst", twelveKeys(), twelveKeysListed() },
    { "PrivateKeyAlone",
      { {}, { keyItem("deploy", "2024-01-01T00:00:00Z", SSHKeyKind::privateKey) } },
      { "deploy - deploy [Copy Public Key (off), Copy Private Key]" } },
    { "PublicKeyAlone",
      { {}, { keyItem("laptop.pub", "2024-01-01T00:00:00Z", SSHKeyKind::publicKey) } },
      { "laptop.pub - laptop.pub [Copy Public Key, Copy Private Key (off)]" } },
    { "AmpersandShownAsItself",
      { { keyItem("a&b", "2024-01-01T00:00:00Z") }, {} },
      { "a&&b - a&&b [Copy Public Key, Copy Private Key]" } },
    { "NameAndFileName", { { workKey() }, {} }, { "work - id_ed25519 [Copy Public Key, Copy Private Key]" } },
};

class KeySetTest : public StatusMenuControllerTest, public ::testing::WithParamInterface<KeySetCase> { };

} // namespace

TEST_P(KeySetTest, ListsTheNewestKeysWithWhatEachCanCopy)
{
    // The fake's answer is set before the model exists, so the first load gets it.
    fakes.keyStorage->calls.loadKeys.answerWith(GetParam().inventory);
    fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});
    AppModel &model = createModel();
    StatusMenuController &controller = createController(model);

    EXPECT_TRUE(opensListing(*controller.menu(), GetParam().keyLines + appItems));
}

INSTANTIATE_TEST_SUITE_P(KeySets, KeySetTest, ::testing::ValuesIn(keySetCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StatusMenuControllerTest, OpenedBeforeTheKeysAreLoadedItFillsInOnceTheyAre)
{
    // Keys are left unanswered, so their load stays pending while the menu shows the placeholder.
    fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});
    AppModel &model = createModel();
    StatusMenuController &controller = createController(model);
    QMenu &menu = *controller.menu();
    auto &loadKeys = fakes.keyStorage->calls.loadKeys;
    ASSERT_TRUE(QTest::qWaitFor([&] { return loadKeys.count() > 0; }));

    EXPECT_TRUE(opensListing(menu, QStringList("No SSH keys found (off)") + appItems));
    const SSHKeyInventory inventory { { keyItem("work", "2024-01-01T00:00:00Z") }, {} };
    // The model and the controller may each have asked, so every call is resolved.
    for (std::size_t i = 0; i < loadKeys.count(); ++i)
        loadKeys[i].gate.resolve(inventory);

    EXPECT_TRUE(opensListing(menu, QStringList("work - work [Copy Public Key, Copy Private Key]") + appItems));
    // The open menu is refilled in place rather than closed.
    EXPECT_TRUE(menu.isVisible());
}

TEST_F(StatusMenuControllerTest, CopiesTheKeyAsItWasListed)
{
    const SSHKeyItem key = keyItem("work", "2024-01-01T00:00:00Z");
    fakes.keyStorage->calls.loadKeys.answerWith(SSHKeyInventory { { key }, {} });
    fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});
    fakes.keyStorage->calls.publicKeyContents.answerWith(QString("ssh-ed25519 AAAA work"));
    AppModel &model = createModel();
    StatusMenuController &controller = createController(model);
    QMenu &menu = *controller.menu();
    ASSERT_TRUE(opensListing(menu, QStringList("work - work [Copy Public Key, Copy Private Key]") + appItems));
    // The model's keys are cleared after listing, yet the copy still uses the key the menu showed.
    model.setKeys({});

    // The first action is the key's own submenu.
    itemNamed(*menu.actions().first()->menu(), "Copy Public Key")->trigger();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !fakes.keyActions->copies.isEmpty(); }));
    // The first argument the fake recorded must be the listed key.
    EXPECT_EQ(std::get<0>(fakes.keyStorage->calls.publicKeyContents[0].arguments), key);
    EXPECT_EQ(fakes.keyActions->copies.first().text, "ssh-ed25519 AAAA work");
}

TEST_F(StatusMenuControllerTest, OpenAppShowsTheWindowAndQuitAppQuitsWithCtrlQ)
{
    fakes.keyStorage->calls.loadKeys.answerWith(SSHKeyInventory {});
    fakes.agentService->calls.loadedFingerprints.answerWith(QSet<QString> {});
    StatusMenuController &controller = createController(createModel());
    QMenu &menu = *controller.menu();
    ASSERT_TRUE(opensListing(menu, QStringList("No SSH keys found (off)") + appItems));

    itemNamed(menu, "Open App")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return showRequests == 1; }));
    itemNamed(menu, "Quit App")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quitRequests == 1; }));
    // The menu is reopened so that Ctrl+Q can be sent to it.
    ASSERT_TRUE(opensListing(menu, QStringList("No SSH keys found (off)") + appItems));
    QTest::keyClick(&menu, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quitRequests == 2; }));
    // Neither quit path requested a show.
    EXPECT_EQ(showRequests, 1);
}
