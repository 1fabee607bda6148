/*
 * Holds the Host editor's fixed keyword catalogue with its help texts, and the rules by which
 * keywords are compared. all() builds the list once, on its first call. definition() builds a
 * table keyed by name from that list, also once, and gives a custom entry for any name not spelled
 * exactly as in the catalogue. normalizedPropertyName trims and then lowercases;
 * isIdentityFilePropertyName and supportsCopy compare in that form, so they ignore letter case and
 * surrounding white space, while definition() does not.
 */
#include "SSHConfigHostPropertyDefinition.h"

#include "common/TextRules.h"

#include <QHash>

namespace velmora {

// The list is a function-local static, so it is built once, under the language's thread-safe
// static initialisation, and the returned reference stays valid for the rest of the program; its
// order is the order the editor's menu shows.
const QList<SSHConfigHostPropertyDefinition> &SSHConfigHostPropertyDefinition::all()
{
    // UseKeychain and AcceptEnv are left out: the Linux ssh client refuses a config holding either.
    static const QList<SSHConfigHostPropertyDefinition> catalogue {
        { QStringLiteral("HostName"), QStringLiteral("Real IP address or DNS name") },
        { QStringLiteral("Port"), QStringLiteral("SSH port, defaults to 22") },
        { QStringLiteral("User"), QStringLiteral("Remote user name") },
        { QStringLiteral("IdentityFile"), QStringLiteral("Private key path") },
        { QStringLiteral("IdentitiesOnly"), QStringLiteral("Use only configured identities") },
        { QStringLiteral("PasswordAuthentication"), QStringLiteral("Allow password authentication") },
        { QStringLiteral("PubkeyAuthentication"), QStringLiteral("Allow public key authentication") },
        { QStringLiteral("KbdInteractiveAuthentication"), QStringLiteral("Keyboard-interactive auth") },
        { QStringLiteral("PreferredAuthentications"), QStringLiteral("Authentication method order") },
        { QStringLiteral("CertificateFile"), QStringLiteral("Authentication certificate") },
        { QStringLiteral("PKCS11Provider"), QStringLiteral("Smart card provider") },
        { QStringLiteral("ProxyCommand"), QStringLiteral("Command used as proxy") },
        { QStringLiteral("ProxyJump"), QStringLiteral("Jump host chain") },
        { QStringLiteral("LocalForward"), QStringLiteral("Local port forwarding") },
        { QStringLiteral("RemoteForward"), QStringLiteral("Remote port forwarding") },
        { QStringLiteral("DynamicForward"), QStringLiteral("Local SOCKS proxy") },
        { QStringLiteral("ServerAliveInterval"), QStringLiteral("Keepalive interval in seconds") },
        { QStringLiteral("ServerAliveCountMax"), QStringLiteral("Missed keepalive limit") },
        { QStringLiteral("ConnectTimeout"), QStringLiteral("Connection timeout in seconds") },
        { QStringLiteral("ForwardAgent"), QStringLiteral("Forward ssh-agent") },
        { QStringLiteral("AddKeysToAgent"), QStringLiteral("Auto-add keys to agent") },
        { QStringLiteral("IdentityAgent"), QStringLiteral("Agent socket path or none") },
        { QStringLiteral("ForwardX11"), QStringLiteral("Forward X11") },
        { QStringLiteral("ForwardX11Trusted"), QStringLiteral("Trusted X11 forwarding") },
        { QStringLiteral("XAuthLocation"), QStringLiteral("xauth path") },
        { QStringLiteral("StrictHostKeyChecking"), QStringLiteral("Host key checking mode") },
        { QStringLiteral("CheckHostIP"), QStringLiteral("Check IP in known_hosts") },
        { QStringLiteral("HostKeyAlias"), QStringLiteral("known_hosts alias") },
        { QStringLiteral("HostKeyAlgorithms"), QStringLiteral("Allowed host key algorithms") },
        { QStringLiteral("KnownHostsCommand"), QStringLiteral("Known hosts command") },
        { QStringLiteral("UpdateHostKeys"), QStringLiteral("Update host keys") },
        { QStringLiteral("VerifyHostKeyDNS"), QStringLiteral("Verify keys via DNS SSHFP") },
        { QStringLiteral("Ciphers"), QStringLiteral("Allowed ciphers") },
        { QStringLiteral("MACs"), QStringLiteral("Allowed MAC algorithms") },
        { QStringLiteral("KexAlgorithms"), QStringLiteral("Key exchange algorithms") },
        { QStringLiteral("HostbasedKeyTypes"), QStringLiteral("Host-based auth key types") },
        { QStringLiteral("PubkeyAcceptedKeyTypes"), QStringLiteral("Accepted public key types") },
        { QStringLiteral("SetEnv"), QStringLiteral("Set remote environment variable") },
        { QStringLiteral("SendEnv"), QStringLiteral("Send local environment variables") },
        { QStringLiteral("ControlMaster"), QStringLiteral("Multiplexing master mode") },
        { QStringLiteral("ControlPath"), QStringLiteral("Multiplexing socket path") },
        { QStringLiteral("ControlPersist"), QStringLiteral("Keep master connection open") },
        { QStringLiteral("Compression"), QStringLiteral("Enable compression") },
        { QStringLiteral("LogLevel"), QStringLiteral("SSH log level") },
        { QStringLiteral("BatchMode"), QStringLiteral("Disable interactive prompts") },
        { QStringLiteral("RequestTTY"), QStringLiteral("Request a TTY") },
        { QStringLiteral("RemoteCommand"), QStringLiteral("Remote command instead of shell") },
        { QStringLiteral("EscapeChar"), QStringLiteral("SSH escape character") },
        { QStringLiteral("ExitOnForwardFailure"), QStringLiteral("Exit if forwarding fails") },
        { QStringLiteral("GSSAPIAuthentication"), QStringLiteral("Kerberos/GSSAPI auth") },
        { QStringLiteral("Tunnel"), QStringLiteral("SSH tunnel mode") },
        { QStringLiteral("TunnelDevice"), QStringLiteral("Tunnel devices") },
        { QStringLiteral("AddressFamily"), QStringLiteral("inet, inet6, or any") },
        { QStringLiteral("BindAddress"), QStringLiteral("Local bind address") },
        { QStringLiteral("BindInterface"), QStringLiteral("Local bind interface") },
        { QStringLiteral("NumberOfPasswordPrompts"), QStringLiteral("Password prompt attempts") },
        { QStringLiteral("StreamLocalBindMask"), QStringLiteral("Unix socket permissions mask") },
        { QStringLiteral("StreamLocalBindUnlink"), QStringLiteral("Unlink socket before bind") },
        { QStringLiteral("Include"), QStringLiteral("Include another config file") },
    };
    // Callers get the shared static itself; every call returns the same object.
    return catalogue;
}

// The match is exact, letter case included: "hostname" or "HostName " finds no catalogue entry and
// comes back as a custom entry under that spelling.
SSHConfigHostPropertyDefinition SSHConfigHostPropertyDefinition::definition(const QString &name)
{
    // Built on the first call from all(), so both statics hold the same entries; the keys are the
    // names as spelled in the catalogue.
    static const QHash<QString, SSHConfigHostPropertyDefinition> byName = [] {
        QHash<QString, SSHConfigHostPropertyDefinition> table;
        for (const SSHConfigHostPropertyDefinition &definition : all())
            table.insert(definition.name, definition);
        return table;
    }();
    // For an unknown name, including an empty one, the name is kept as given and paired with the
    // generic help text, so the editor can still show the row.
    return byName.value(name, { name, QStringLiteral("Custom SSH config field") });
}

// Trimming comes before lowering, so "  IdentityFile\n" becomes "identityfile"; a keyword with
// white space inside keeps it and matches nothing.
QString SSHConfigHostPropertyDefinition::normalizedPropertyName(const QString &name)
{
    return text::lowercased(text::trimmedWhitespaceAndNewlines(name));
}

bool SSHConfigHostPropertyDefinition::isIdentityFilePropertyName(const QString &name)
{
    // Compares in normalized form, so "IDENTITYFILE " also counts.
    return normalizedPropertyName(name) == QLatin1String("identityfile");
}

// "host" is accepted here even though the catalogue has no Host entry, so the alias line still
// gets a copy button.
bool SSHConfigHostPropertyDefinition::supportsCopy(const QString &name)
{
    const QString normalized = normalizedPropertyName(name);
    return normalized == QLatin1String("host") || normalized == QLatin1String("hostname")
        || normalized == QLatin1String("user") || normalized == QLatin1String("identityfile");
}

// Both fields go into the hash, as the defaulted == compares both, so equal definitions hash
// equally.
size_t qHash(const SSHConfigHostPropertyDefinition &definition, size_t seed) noexcept
{
    return qHashMulti(seed, definition.name, definition.comment);
}

} // namespace velmora
