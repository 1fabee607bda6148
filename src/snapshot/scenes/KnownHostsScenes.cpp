// The Known Hosts tab: the list with a plain and with a hashed entry selected, the detail pane's
// empty states, and the delete and scan sheets, the latter also with the keys it found.

#include "ModelScene.h"
#include "SheetScenes.h"
#include "SnapshotScene.h"

#include "AppModel.h"
#include "config/PreferenceValues.h"
#include "known_hosts/DeleteSSHKnownHostView.h"
#include "known_hosts/SSHKnownHostsError.h"
#include "known_hosts/SSHKnownHostsStorage.h"
#include "known_hosts/SSHKnownHostsView.h"
#include "known_hosts/ScanSSHKnownHostView.h"
#include "kit/forms/AppFormTextField.h"
#include "kit/sheets/AsyncActionController.h"

#include <QLabel>

#include <QDir>

namespace velmora::snapshot {

namespace {

// Every Known Hosts tab scene is pinned to this size, so all of them render the same frame.
constexpr QSize tabSize(960, 594);

// The sample contains a comment line, a host with an address, a bracketed host with a port, hashed
// hosts, a blank line, a @cert-authority line with a trailing comment, and a very long host name.
const QString sampleKnownHosts = QStringLiteral(
    "# Added by hand\n"
    "github.com,140.82.121.3 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAINBOX8Say8gOhphUpa/e16P69yNw2PmExOPKwsVaphji\n"
    "[git.example.org]:2222 ecdsa-sha2-nistp256 AAAAE2VjZHNhLXNoYTItbmlzdHAyNTYAAAAIbmlzdHAyNTYAAABBBNVL5uZtb0IVRxP86FiNVj"
    "BAwuKvzIshDf7lKb2sZQDXMVB/E7CoTW7FWhQzH8NT8r9wgfwTjHxTVMeHgZjZXMI=\n"
    "|1|sMtQg2elHFrLTQVledcNjROB86w=|tH4X6IXLMX5K1mlSURsYUu5PfYU= ssh-ed25519 "
    "AAAAC3NzaC1lZDI1NTE5AAAAIGo9S6Yi+VNp6FeQtzApWYB/wNn5j8ll5EWWBIN/AV9H\n"
    "\n"
    "@cert-authority *.corp.example ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAABAQDA9liN2dG8WKHR+IWxOUHZGeTvOmRxQ5on19pfXaSf4tGxt7"
    "yFDCVz3ds4bHt+TQlyw9gRayozsH/h/hJ3HDnpeXAlPpj3uBXLh4YawrFhSqH2nrEmyY+sUIdkygoikVvz8iRw2neVl8+L0zIAUq4EZbEyra5V1Z4FUw"
    "fb+UXtlXAvyG9NdcYMPikRmyRU3ctiq2pAJrWKXyIkIi9vim0M7kPPx6DCUFtu7MZO5u/Ca9adkyNFRyMT9NGgy5v85qerAUQCJFKhIlALykxNzj9DVja"
    "ClkgGY3HEtkuFoOSCi2zt8ejbb0O3QZsYOYdMiVSLM3xqhy3zMRlvo0bfXR/P corporate CA 2024\n"
    "|1|jX4czLSkDmfBVOq/H99kQDqXgXM=|1DIn6mxK7MIMcJRKGNyuJ8Ilh/M= ecdsa-sha2-nistp256 AAAAE2VjZHNhLXNoYTItbmlzdHAyNTYAAAAIbml"
    "zdHAyNTYAAABBBPdUdaxYvzr7Vb/uUZWdWLWKMYcZBUJ7Jtzt92DhPeah4OrUEDerl1cv+ojgbnng21NHqwlslIvaeNxWrjGvEmc=\n"
    "backup-server-in-the-frankfurt-datacenter.infrastructure.example.net ssh-ed25519 "
    "AAAAC3NzaC1lZDI1NTE5AAAAIGo9S6Yi+VNp6FeQtzApWYB/wNn5j8ll5EWWBIN/AV9H\n");

// The sample is parsed once, on the first call; every scene then indexes the same list, so the
// entry ids stay the same across scenes.
const QList<SSHKnownHostEntry> &sampleEntries()
{
    static const QList<SSHKnownHostEntry> entries = SSHKnownHostsStorage::parse(sampleKnownHosts);
    return entries;
}

// A model that has loaded `entries` from ~/.ssh, so that showing the tab loads nothing.
ModelScene *sceneWith(const QList<SSHKnownHostEntry> &entries, std::optional<qsizetype> selected)
{
    // The ModelScene owns the AppModel that the tab view is built on.
    auto *scene = new ModelScene;
    AppModel &model = scene->model();
    model.setSSHDirectoryPath(QDir::homePath() + QStringLiteral("/.ssh"));
    model.setOriginalKnownHostEntries(entries);
    model.setKnownHostEntries(entries);
    // A selection index is turned into that entry's id; std::nullopt leaves nothing selected.
    model.setSelectedKnownHostEntryID(selected ? std::optional(entries.at(*selected).id()) : std::nullopt);
    // Both the original and the current entry lists were set from `entries` above, and the loaded
    // folder is now set equal to the SSH folder.
    model.setLoadedKnownHostsDirectoryPath(model.sshDirectoryPath());
    return scene;
}

// Puts a tab view of fixed size, bound to the scene's model, inside the scene and returns the
// scene.
QWidget *tab(ModelScene *scene)
{
    auto *view = new SSHKnownHostsView(scene->model());
    view->setFixedSize(tabSize);
    scene->setContent(view);
    return scene;
}

QWidget *list(qsizetype selected) { return tab(sceneWith(sampleEntries(), selected)); }

// Selects entry 1 and then sets the search text to "git", so the list shows filtered results with
// a selection.
QWidget *searched()
{
    ModelScene *scene = sceneWith(sampleEntries(), 1);
    scene->model().setKnownHostsSearchText(QStringLiteral("git"));
    return tab(scene);
}

// No entry is selected in any case. The entries can be present or absent, and an error message and
// the missing-file flag can be set on their own.
QWidget *emptyState(bool hasEntries, std::optional<QString> error, bool missing)
{
    ModelScene *scene = sceneWith(hasEntries ? sampleEntries() : QList<SSHKnownHostEntry> {}, std::nullopt);
    scene->model().setKnownHostsErrorMessage(std::move(error));
    scene->model().setKnownHostsFileMissing(missing);
    return tab(scene);
}

// The sheet deletes one sample entry. The run decides whether the delete stays idle, keeps
// performing, or fails with ReadOnlyModeRestrictionError.
QWidget *deleteSheet(qsizetype entry, Outcome outcome)
{
    auto run = sceneRun(outcome, ReadOnlyModeRestrictionError());
    return shown(new DeleteSSHKnownHostView(sampleEntries().at(entry), answering(run)), run);
}

// The keys a scan of build.internal.example on port 2222 finds: one of each type of the sample.
QList<SSHScannedHostKey> scannedKeys()
{
    // Entries 0, 1 and 3 are reused under the scanned host. For a key type of ssh-ed25519, the
    // line reads "[build.internal.example]:2222 ssh-ed25519 " followed by that entry's base64 key.
    QList<SSHScannedHostKey> keys;
    for (const qsizetype index : { 0, 1, 3 }) {
        const SSHKnownHostEntry &entry = sampleEntries().at(index);
        keys.append({ QStringLiteral("[build.internal.example]:2222 ") + entry.keyType() + QLatin1Char(' ')
                          + entry.publicKeyBase64(),
                      entry.displayKeyType(), entry.fingerprint() });
    }
    return keys;
}

// A coroutine that waits until `run` answers and then returns `found`, so a scan can stay busy or
// finish with a set result.
QCoro::Task<QList<SSHScannedHostKey>> answerScan(std::shared_ptr<const SceneRun> run, QList<SSHScannedHostKey> found)
{
    co_await answer(std::move(run));
    co_return found;
}

// Fills in the host and port, so the sheet looks as if the user had typed them.
ScanSSHKnownHostView *typedScanSheet(ScanSSHKnownHostView::ScanAction onScan, ScanSSHKnownHostView::AddAction onAdd)
{
    auto *sheet = new ScanSSHKnownHostView(QStringLiteral("~/.ssh/known_hosts"), std::move(onScan), std::move(onAdd));
    sheet->hostField()->setText(QStringLiteral("build.internal.example"));
    sheet->portField()->setText(QStringLiteral("2222"));
    return sheet;
}

// The scan always returns no keys. Whether it fails with the keyscan error or keeps performing is
// set by `outcome`. The idle case shows the sheet with empty fields.
QWidget *scanSheet(Outcome outcome)
{
    auto run = sceneRun(outcome, SSHKnownHostsError::keyscanFailed(
                                     QStringLiteral("getaddrinfo build.internal.example: Name or service not known")));
    const auto scan = [run](QString, int) { return answerScan(run, {}); };
    if (outcome == Outcome::idle)
        return shown(new ScanSSHKnownHostView(QStringLiteral("~/.ssh/known_hosts"), scan, answering(run)), run);
    return shown(typedScanSheet(scan, answering(run)), run);
}

// The found keys waiting for "Add", which is then pressed when `add` says so.
QWidget *foundKeysSheet(Outcome add)
{
    auto addRun = sceneRun(add, ReadOnlyModeRestrictionError());
    // The scan gets its own fresh SceneRun, so finding the keys doesn't depend on `add`, which
    // only controls the Add step.
    const auto scan = [found = scannedKeys()](QString, int) {
        return answerScan(std::make_shared<SceneRun>(), found);
    };
    ScanSSHKnownHostView *sheet = typedScanSheet(scan, answering(addRun));
    // When the scan stops performing, and the add outcome isn't idle, all three keys are listed
    // and no error is shown, the sheet is submitted a second time to press Add.
    QObject::connect(sheet->controller(), &AsyncActionController::isPerformingChanged, sheet, [sheet, add](bool busy) {
        if (!busy && add != Outcome::idle && sheet->foundKeys().size() == 3 && !sheet->errorLine()->isVisible())
            sheet->submit();
    });
    // The value shown returns is not used; the function returns the sheet itself.
    shown(sheet, addRun);
    // This first submit starts the scan; the handler above reacts when the scan finishes.
    sheet->submit();
    return sheet;
}

// The list scenes select entries 0, 2 or 3 of the parsed sample; each sheet scene is registered
// once per outcome.
const SceneRegistration registration {
    { "known-hosts", "list", [] { return list(0); } },
    { "known-hosts", "hashed-entry", [] { return list(2); } },
    { "known-hosts", "marker-and-comment", [] { return list(3); } },
    { "known-hosts", "row-hover", [] { return list(0); }, Pose::hover, "knownHostList" },
    { "known-hosts", "search", searched },
    { "known-hosts", "select-prompt", [] { return emptyState(true, std::nullopt, false); } },
    { "known-hosts", "empty-file", [] { return emptyState(false, std::nullopt, false); } },
    { "known-hosts", "file-missing", [] { return emptyState(false, std::nullopt, true); } },
    { "known-hosts", "load-error",
      [] {
          return emptyState(false, QStringLiteral("Unable to load known_hosts: known_hosts is not valid UTF-8."), false);
      } },
    { "known-hosts", "delete-sheet", [] { return deleteSheet(0, Outcome::idle); } },
    { "known-hosts", "delete-sheet-hashed", [] { return deleteSheet(2, Outcome::idle); } },
    { "known-hosts", "delete-sheet-read-only", [] { return deleteSheet(0, Outcome::fails); } },
    { "known-hosts", "delete-sheet-performing", [] { return deleteSheet(0, Outcome::performs); } },
    { "known-hosts", "scan-sheet", [] { return scanSheet(Outcome::idle); } },
    { "known-hosts", "scan-sheet-failed", [] { return scanSheet(Outcome::fails); } },
    { "known-hosts", "scan-sheet-performing", [] { return scanSheet(Outcome::performs); } },
    { "known-hosts", "scan-sheet-found-keys", [] { return foundKeysSheet(Outcome::idle); } },
    { "known-hosts", "scan-sheet-adding", [] { return foundKeysSheet(Outcome::performs); } },
    { "known-hosts", "scan-sheet-add-refused", [] { return foundKeysSheet(Outcome::fails); } },
};

} // namespace

} // namespace velmora::snapshot
