/*
 * Shows one key's facts as a column of monospaced label and value rows inside an InfoCard. The
 * constructor builds the seven rows in display order and wires the fingerprint's copy action.
 * setKey then fills every row from an SSHKeyItem and the agent flag, and can be called again to
 * show another key. field() finds a row by its title.
 */
#include "SSHKeyMetadataCard.h"

#include "keys/KeyTypes.h"
#include "kit/text/LocaleFormats.h"
#include "kit/panes/DetailField.h"


namespace velmora {

namespace {

// Gap between rows and the inner margin, both handed to InfoCard.
constexpr int spacing = 10;
constexpr int padding = 16;

const QString unavailable = QStringLiteral("Unavailable");

// A path the key has is copied as shown; one it lacks is a plain "Unavailable".
void showPath(DetailField *field, const std::optional<QString> &path, const QString &copyHelp)
{
    field->setValue(path.value_or(unavailable));
    // A missing path also clears the copy help text, so only paths that exist carry it.
    field->setCopyHelpText(path ? std::optional(copyHelp) : std::nullopt);
}

} // namespace

// Rows are added in the order listed, which is their order on the card. addField reads
// labelWidth_, which is declared and so initialized before the row pointers.
SSHKeyMetadataCard::SSHKeyMetadataCard(int labelWidth, std::function<void()> onCopyFingerprint, QWidget *parent)
    : InfoCard(spacing, padding, parent)
    , labelWidth_(labelWidth)
    , type_(addField(QStringLiteral("Type")))
    , passphrase_(addField(QStringLiteral("Passphrase")))
    , agent_(addField(QStringLiteral("SSH Agent")))
    , fingerprint_(addField(QStringLiteral("Fingerprint")))
    , privateKey_(addField(QStringLiteral("Private Key")))
    , publicKey_(addField(QStringLiteral("Public Key")))
    , created_(addField(QStringLiteral("Created")))
{
    fingerprint_->setOnCopy(std::move(onCopyFingerprint));
    fingerprint_->setCopyHelpText(QStringLiteral("Copy fingerprint to clipboard"));
}

DetailField *SSHKeyMetadataCard::addField(const QString &title)
{
    DetailFieldOptions options;
    options.isMonospaced = true;
    // Every row starts with an empty value; setKey supplies the values.
    auto *field = new DetailField(title, {}, labelWidth_, std::move(options));
    addWidget(field);
    return field;
}

void SSHKeyMetadataCard::setKey(const SSHKeyItem &key, bool isLoadedInAgent)
{
    type_->setValue(key.type);
    passphrase_->setValue(key.isPassphraseProtected ? QStringLiteral("yes") : QStringLiteral("no"));
    agent_->setValue(isLoadedInAgent ? QStringLiteral("loaded") : QStringLiteral("not loaded"));
    fingerprint_->setValue(key.fingerprint);
    showPath(privateKey_, key.privateKeyPath, QStringLiteral("Copy private key path to clipboard"));
    showPath(publicKey_, key.publicKeyPath, QStringLiteral("Copy public key path to clipboard"));
    // The stored time is shifted to local time before the date is taken, so the shown day follows
    // the user's time zone.
    created_->setValue(formattedMediumDate(key.createdAt.toLocalTime().date()));
}

DetailField *SSHKeyMetadataCard::field(const QString &title) const
{
    // Linear search over the seven rows that returns the first title match, or null when none
    // matches.
    for (DetailField *row : { type_, passphrase_, agent_, fingerprint_, privateKey_, publicKey_, created_ }) {
        if (row->title() == title)
            return row;
    }
    return nullptr;
}

} // namespace velmora
