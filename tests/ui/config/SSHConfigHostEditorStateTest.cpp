/*
 * Tests SSHConfigHostEditorState, the state behind the host editor: the rows it starts with for a
 * new or an edited block, which catalogue keywords the add menu and each row's picker offer, when
 * saving is allowed, what the save request carries, which signals changes emit, and a freeze that
 * keeps each row's move arrows as they were before a move. entryWith builds blocks the way the
 * parser reads them. A ManualClock drives the freeze, so runMoveScript can step time exactly and
 * check the row order and the arrows after every action.
 */
#include "config/SSHConfigHostEditorState.h"
#include "config/SSHConfigIdentityFileMenuPresentation.h"

#include "ManualClock.h"
#include "QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velmora;
using namespace std::chrono_literals;

namespace {

using Definition = SSHConfigHostPropertyDefinition;

// The id is name:value and the fourth member is the lower-cased name, e.g. field("Port", "22")
// gives { "Port:22", "Port", "22", "port" }.
SSHConfigField field(const QString &name, const QString &value)
{
    return { name + QStringLiteral(":") + value, name, value, name.toLower() };
}

// A block as the parser reads it: the Host line first, then one directive per name.
SSHConfigEntry entryWith(const QString &host, const QStringList &names, const QStringList &values = {})
{
    // Names without a matching value get an empty value. The entry's id is "/c:1:" followed by the
    // host.
    QList<SSHConfigField> fields { field(QStringLiteral("Host"), host) };
    for (qsizetype i = 0; i < names.size(); ++i)
        fields.append(field(names[i], i < values.size() ? values[i] : QString()));
    return SSHConfigEntry::assembled(QStringLiteral("/c:1:") + host, host, 1, fields);
}

QStringList namesOf(const QList<Definition> &definitions)
{
    QStringList names;
    for (const Definition &definition : definitions)
        names.append(definition.name);
    return names;
}

// Keeps catalogue order, so the expected list compares element by element with the state's list.
QStringList catalogueWithout(const QStringList &left)
{
    QStringList names = namesOf(Definition::all());
    for (const QString &name : left)
        names.removeAll(name);
    return names;
}

QList<QUuid> rowIDs(const SSHConfigHostEditorState &state)
{
    QList<QUuid> ids;
    for (const auto &row : state.properties())
        ids.append(row.id);
    return ids;
}

} // namespace

// The four starting rows have distinct ids that are not null. Saving is refused because the alias
// is empty.
TEST(SSHConfigHostEditorState, ANewBlockStartsWithoutAliasAndWithFourEmptyRows)
{
    const SSHConfigHostEditorState state(std::make_shared<ManualClock>());

    EXPECT_EQ(state.mode(), SSHConfigHostEditorMode::add);
    EXPECT_EQ(state.host(), QString());
    QStringList names, captions;
    for (const auto &row : state.properties()) {
        names.append(row.name);
        captions.append(row.definition().comment);
        EXPECT_TRUE(row.value.isEmpty());
        EXPECT_FALSE(row.id.isNull());
    }
    EXPECT_EQ(names, QStringList({ "HostName", "User", "Port", "IdentityFile" }));
    EXPECT_EQ(captions, QStringList({ "Real IP address or DNS name", "Remote user name", "SSH port, defaults to 22",
                                      "Private key path" }));
    const QList<QUuid> ids = rowIDs(state);
    EXPECT_EQ(QSet<QUuid>(ids.begin(), ids.end()).size(), 4);
    EXPECT_FALSE(state.canSave(false));
}

// The alias is kept verbatim, double space included. The Host line and the stray lower-case "host"
// line both stay out of the rows, which leaves two.
TEST(SSHConfigHostEditorState, AnEditedBlockStartsFromItsPatternsAndEveryLineButTheHostLine)
{
    const SSHConfigEntry entry = entryWith(QStringLiteral("web  web.internal"), { "HostName", "User", "host" },
                                           { "web.example", "deploy", "stray" });
    const SSHConfigHostEditorState state(entry, std::make_shared<ManualClock>());

    EXPECT_EQ(state.mode(), SSHConfigHostEditorMode::edit);
    EXPECT_EQ(state.host(), QStringLiteral("web  web.internal"));
    const SSHConfigHostSaveRequest request = state.saveRequest();
    ASSERT_EQ(request.properties.size(), 2);
    EXPECT_EQ(request.properties[0].name, QStringLiteral("HostName"));
    EXPECT_EQ(request.properties[0].value, QStringLiteral("web.example"));
    EXPECT_EQ(request.properties[1].name, QStringLiteral("User"));
    EXPECT_EQ(request.properties[1].value, QStringLiteral("deploy"));
    EXPECT_TRUE(state.canSave(false));
}

// Keyword clashes ignore case and surrounding spaces: "User" and " user " count as duplicates and
// block saving. A row takes a catalogue caption only when its name matches the keyword exactly;
// otherwise it shows the custom caption. A row named "hostname" keeps HostName in its own picker
// but removes it from the add menu and from the other rows' pickers. Two empty names count as
// duplicates; a single empty name does not.
TEST(SSHConfigHostEditorState, KeywordsInUseLeaveTheAddMenuAndTheOtherRowsPickers)
{
    struct Case {
        const char *label;
        QStringList names;
        int probe;                 // the row whose picker is checked
        QStringList addMenuLacks;  // catalogue keywords the "Add Property" menu leaves out
        QStringList pickerLacks;   // catalogue keywords the probe row's picker leaves out
        bool unique;
        const char *probeCaption;
    };
    const Case cases[] = {
        { "HostName beside hostname", { "HostName", "hostname" }, 0, { "HostName" }, {}, false,
          "Real IP address or DNS name" },
        { "User beside ' user '", { "User", " user " }, 1, { "User" }, {}, false, "Custom SSH config field" },
        { "two IdentityFile rows", { "IdentityFile", "IdentityFile" }, 0, { "IdentityFile" }, {}, false,
          "Private key path" },
        { "a lower-case hostname row keeps HostName for itself", { "hostname", "Port" }, 0, { "HostName", "Port" },
          { "Port" }, true, "Custom SSH config field" },
        { "and takes it from the other rows", { "hostname", "Port" }, 1, { "HostName", "Port" }, { "HostName" }, true,
          "SSH port, defaults to 22" },
        { "a keyword outside the catalogue", { "UseKeychain", "User" }, 0, { "User" }, { "User" }, true,
          "Custom SSH config field" },
        { "two empty names", { "", "" }, 0, {}, {}, false, "Custom SSH config field" },
        { "one empty name", { "", "User" }, 1, { "User" }, {}, true, "Remote user name" },
    };
    // Each case builds a fresh state with its rows named as listed and empty values.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const SSHConfigHostEditorState state(entryWith(QStringLiteral("h"), c.names), std::make_shared<ManualClock>());
        const auto &probe = state.properties()[c.probe];

        EXPECT_EQ(namesOf(state.availablePropertyDefinitions()), catalogueWithout(c.addMenuLacks));
        EXPECT_EQ(namesOf(state.propertyDefinitions(probe.id)), catalogueWithout(c.pickerLacks));
        EXPECT_EQ(state.hasUniquePropertyNames(), c.unique);
        EXPECT_EQ(state.canSave(false), c.unique);
        EXPECT_EQ(probe.definition().comment, QString::fromUtf8(c.probeCaption));
    }
}

// The catalogue holds 59 keywords. With all of them in use, the add menu is empty and each picker
// offers only its own row's keyword. Removing the second row frees Port, the catalogue's second
// keyword.
TEST(SSHConfigHostEditorState, WithEveryCatalogueKeywordInUseNothingIsLeftToAdd)
{
    const QStringList all = namesOf(Definition::all());
    ASSERT_EQ(all.size(), 59);
    SSHConfigHostEditorState state(entryWith(QStringLiteral("h"), all), std::make_shared<ManualClock>());

    EXPECT_TRUE(state.availablePropertyDefinitions().isEmpty());
    EXPECT_EQ(namesOf(state.propertyDefinitions(state.properties().first().id)), QStringList { "HostName" });

    state.removeProperty(state.properties()[1].id);
    EXPECT_EQ(namesOf(state.availablePropertyDefinitions()), QStringList { "Port" });
}

// A new block already uses HostName, User, Port and IdentityFile, so the menu opens with
// IdentitiesOnly. Adding it emits rowsChanged once, appends an empty row and moves
// PasswordAuthentication to the front.
TEST(SSHConfigHostEditorState, AddingAppendsAnEmptyRowOfTheKeywordThatLeavesTheMenu)
{
    SSHConfigHostEditorState state(std::make_shared<ManualClock>());
    QSignalSpy rows(&state, &SSHConfigHostEditorState::rowsChanged);

    ASSERT_EQ(state.availablePropertyDefinitions().first().name, QStringLiteral("IdentitiesOnly"));
    const QUuid added = state.addProperty(QStringLiteral("IdentitiesOnly"));

    EXPECT_EQ(rows.count(), 1);
    EXPECT_EQ(state.properties().last(), (SSHConfigHostPropertyValue { added, "IdentitiesOnly", {} }));
    EXPECT_EQ(state.availablePropertyDefinitions().first().name, QStringLiteral("PasswordAuthentication"));
}

// An alias of only whitespace, including newline, tab and U+2028, is refused; " a " with no rows
// is accepted. Duplicate keywords, or a run in progress, also block saving.
TEST(SSHConfigHostEditorState, SaveIsOfferedForAnAliasWithUniqueKeywordsWhileNothingRuns)
{
    struct Case {
        const char *host;
        QStringList names;
        bool performing;
        bool canSave;
    };
    const Case cases[] = {
        { "", { "HostName" }, false, false },
        { "  ", { "HostName" }, false, false },
        { "\n", { "HostName" }, false, false },
        { "\t \u2028", { "HostName" }, false, false },
        { "a", { "HostName" }, false, true },
        { " a ", {}, false, true },
        { "a", { "HostName", " hostname" }, false, false },
        { "a", { "HostName" }, true, false },
    };
    // Every case starts from a block with alias "x" and then replaces the alias, so only the typed
    // alias counts.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        SSHConfigHostEditorState state(entryWith(QStringLiteral("x"), c.names), std::make_shared<ManualClock>());
        state.setHost(QString::fromUtf8(c.host));
        EXPECT_EQ(state.canSave(c.performing), c.canSave);
    }
}

// Nothing is trimmed: the alias " web ", the value " deploy " and the name "Port " go out as
// typed. The rows follow display order, so IdentityFile, moved up, comes before Port.
TEST(SSHConfigHostEditorState, TheSaveRequestCarriesTheAliasAndEveryRowAsTyped)
{
    SSHConfigHostEditorState state(std::make_shared<ManualClock>());
    const QList<QUuid> ids = rowIDs(state);
    state.setHost(QStringLiteral(" web "));
    state.setPropertyValue(ids[1], QStringLiteral(" deploy "));
    state.setPropertyName(ids[2], QStringLiteral("Port "));
    state.moveProperty(ids[3], SSHConfigPropertyMoveDirection::up);

    const SSHConfigHostSaveRequest request = state.saveRequest();
    EXPECT_EQ(request.host, QStringLiteral(" web "));
    EXPECT_EQ(request.properties,
              (QList<SSHConfigHostPropertyValue> { { ids[0], "HostName", "" },
                                                   { ids[1], "User", " deploy " },
                                                   { ids[3], "IdentityFile", "" },
                                                   { ids[2], "Port ", "" } }));
}

// Setting the same alias twice, or the same value twice, emits once. Renaming a row to the name it
// already has emits nothing, so propertyChanged fires once, carrying the row's id.
TEST(SSHConfigHostEditorState, ChangesAnnounceThemselvesOnceAndAnUnknownRowIsIgnored)
{
    SSHConfigHostEditorState state(std::make_shared<ManualClock>());
    const QUuid first = state.properties().first().id;
    QSignalSpy host(&state, &SSHConfigHostEditorState::hostChanged);
    QSignalSpy rows(&state, &SSHConfigHostEditorState::rowsChanged);
    QSignalSpy property(&state, &SSHConfigHostEditorState::propertyChanged);

    state.setHost(QStringLiteral("a"));
    state.setHost(QStringLiteral("a"));
    state.setPropertyName(first, QStringLiteral("HostName"));
    state.setPropertyValue(first, QStringLiteral("x"));
    state.setPropertyValue(first, QStringLiteral("x"));
    EXPECT_EQ(host.count(), 1);
    ASSERT_EQ(property.count(), 1);
    EXPECT_EQ(property.first().first().toUuid(), first);

    // Every setter and action given an unknown id changes nothing and emits nothing, and every
    // query about it returns an empty result.
    const QList<SSHConfigHostPropertyValue> before = state.properties();
    const QUuid unknown = QUuid::createUuid();
    state.setPropertyName(unknown, QStringLiteral("User"));
    state.setPropertyValue(unknown, QStringLiteral("y"));
    state.removeProperty(unknown);
    state.moveProperty(unknown, SSHConfigPropertyMoveDirection::down);
    EXPECT_EQ(state.properties(), before);
    EXPECT_EQ(property.count(), 1);
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(state.property(unknown), std::nullopt);
    EXPECT_EQ(state.propertyDefinitions(unknown), QList<Definition> {});
    EXPECT_EQ(state.moveAvailability(unknown), SSHConfigPropertyMoveAvailability {});
    EXPECT_FALSE(state.isMoveFreezePending());
}

namespace {

// One step of a move script: what the user or the clock does, then the rows in display order
// and every row's arrows ("^v" both, "-v" down only, "^-" up only, "--" neither).
struct MoveStep {
    // advance moves the clock by ms. The other actions are user edits applied to the row named by
    // row.
    enum class Action { moveUp, moveDown, remove, add, advance };
    Action action;
    // Each row is named by a single letter, which is how idOf finds it.
    char row;   // the row acted on; for add, the new row's letter
    int ms;     // for advance
    const char *order;
    const char *arrows;
};

using Action = MoveStep::Action;

// Gives, e.g., "-v ^v ^-" for three rows while no freeze is pending.
QString arrowsOf(const SSHConfigHostEditorState &state)
{
    QStringList arrows;
    for (const auto &row : state.properties()) {
        const auto availability = state.moveAvailability(row.id);
        arrows.append(QString(availability.canMoveUp ? '^' : '-') + QString(availability.canMoveDown ? 'v' : '-'));
    }
    return arrows.join(' ');
}

QString orderOf(const SSHConfigHostEditorState &state)
{
    QString order;
    for (const auto &row : state.properties())
        order += row.name;
    return order;
}

// Each letter of rows becomes a row of that name with an empty value. After every step, the row
// order and the arrows are checked.
void runMoveScript(const char *rows, std::initializer_list<MoveStep> steps)
{
    auto clock = std::make_shared<ManualClock>();
    QStringList names;
    for (const char *row = rows; *row; ++row)
        names.append(QString(QLatin1Char(*row)));
    SSHConfigHostEditorState state(entryWith(QStringLiteral("h"), names), clock);
    // Finds a row by its one-letter name, and returns a null id when no row has that name.
    const auto idOf = [&](char row) {
        for (const auto &property : state.properties()) {
            if (property.name == QString(QLatin1Char(row)))
                return property.id;
        }
        return QUuid();
    };

    int number = 0;
    for (const MoveStep &step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++number);
        switch (step.action) {
        case Action::moveUp: state.moveProperty(idOf(step.row), SSHConfigPropertyMoveDirection::up); break;
        case Action::moveDown: state.moveProperty(idOf(step.row), SSHConfigPropertyMoveDirection::down); break;
        case Action::remove: state.removeProperty(idOf(step.row)); break;
        case Action::add: state.addProperty(QString(QLatin1Char(step.row))); break;
        case Action::advance: clock->advance(std::chrono::milliseconds(step.ms)); break;
        }
        EXPECT_EQ(orderOf(state), QString::fromLatin1(step.order));
        EXPECT_EQ(arrowsOf(state), QString::fromLatin1(step.arrows));
    }
}

} // namespace

// After a move, each row keeps the arrows it had before that move, wherever it now stands, and
// each move restarts a 320 ms freeze. The second move comes at 200 ms, so the arrows are still
// frozen at 400 and 519, and turn live at 520.
TEST(SSHConfigHostEditorState, ArrowsKeepTheirStatesFromBeforeTheLastMoveForAFreezeThatEachMoveRestarts)
{
    runMoveScript("ABCD", {
        { Action::advance, 0, 0, "ABCD", "-v ^v ^v ^-" },
        { Action::moveDown, 'C', 0, "ABDC", "-v ^v ^- ^v" },   // C keeps its down arrow at the end
        { Action::advance, 0, 200, "ABDC", "-v ^v ^- ^v" },
        { Action::moveUp, 'C', 0, "ABCD", "-v ^v ^- ^v" },     // frozen again, from ABDC
        { Action::advance, 0, 200, "ABCD", "-v ^v ^- ^v" },   // 400 after the first move, 200 after this one
        { Action::advance, 0, 119, "ABCD", "-v ^v ^- ^v" },
        { Action::advance, 0, 1, "ABCD", "-v ^v ^v ^-" },
    });
}

// A move past either end leaves the order as it was and starts no freeze. A single row has neither
// arrow.
TEST(SSHConfigHostEditorState, MovingPastAnEndDoesNothingAndFreezesNothing)
{
    runMoveScript("ABC", {
        { Action::moveUp, 'A', 0, "ABC", "-v ^v ^-" },
        { Action::moveDown, 'C', 0, "ABC", "-v ^v ^-" },
    });
    runMoveScript("A", {
        { Action::moveDown, 'A', 0, "A", "--" },
    });
}

// Without a freeze, a removal shows live arrows at once. After B moves down, C keeps B's former
// "^-", even once B is removed, until the 320 ms freeze ends and C alone shows "--".
TEST(SSHConfigHostEditorState, RemovingShowsTheNewOrderAtOnceUnlessAFreezeIsPending)
{
    runMoveScript("ABCD", {
        { Action::remove, 'D', 0, "ABC", "-v ^v ^-" },
        { Action::remove, 'A', 0, "BC", "-v ^-" },
        { Action::moveDown, 'B', 0, "CB", "^- -v" },
        { Action::remove, 'B', 0, "C", "^-" },
        { Action::advance, 0, 320, "C", "--" },
    });
}

// A row added during the freeze shows live arrows, while the other rows stay frozen. After 320 ms,
// D and C both show "^v".
TEST(SSHConfigHostEditorState, ARowAddedDuringAFreezeShowsItsLiveArrows)
{
    runMoveScript("ABCD", {
        { Action::moveUp, 'D', 0, "ABDC", "-v ^v ^- ^v" },
        { Action::add, 'E', 0, "ABDCE", "-v ^v ^- ^v ^-" },
        { Action::advance, 0, 320, "ABDCE", "-v ^v ^v ^v ^-" },
    });
}

// Cancelling leaves nothing waiting on the clock, so after the one moveAvailabilityChanged from
// the move itself, advancing a second emits nothing more.
TEST(SSHConfigHostEditorState, ACancelledFreezeNeverEnds)
{
    auto clock = std::make_shared<ManualClock>();
    SSHConfigHostEditorState state(clock);
    QSignalSpy arrows(&state, &SSHConfigHostEditorState::moveAvailabilityChanged);
    state.moveProperty(state.properties().first().id, SSHConfigPropertyMoveDirection::down);
    ASSERT_TRUE(state.isMoveFreezePending());

    state.cancelMoveFreeze();
    EXPECT_FALSE(state.isMoveFreezePending());
    EXPECT_EQ(clock->waiting(), 0);
    clock->advance(1s);
    EXPECT_EQ(arrows.count(), 1);
}

// "Work" and "work " match once trimmed and lower-cased, so each title gets " • " and its path,
// with the name left untrimmed. A name no other option shares stands alone, and "&" is left as it
// is.
TEST(SSHConfigIdentityFileMenuPresentation, KeyNamesSharedOnceTrimmedAndLowerCasedAddThePath)
{
    const QList<SSHConfigIdentityFileOption> options {
        { "Work", "~/.ssh/work" },
        { "work ", "~/keys/work" },
        { "Home", "~/.ssh/home" },
        { "R&D", "~/.ssh/r&d" },
    };
    EXPECT_EQ(SSHConfigIdentityFileMenuPresentation::menuTitle(options[0], options),
              QStringLiteral("Work \u2022 ~/.ssh/work"));
    EXPECT_EQ(SSHConfigIdentityFileMenuPresentation::menuTitle(options[1], options),
              QStringLiteral("work  \u2022 ~/keys/work"));
    EXPECT_EQ(SSHConfigIdentityFileMenuPresentation::menuTitle(options[2], options), QStringLiteral("Home"));
    EXPECT_EQ(SSHConfigIdentityFileMenuPresentation::menuTitle(options[3], options), QStringLiteral("R&D"));
}
