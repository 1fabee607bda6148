/*
 * Builds the IdentityFile choices from two key lists: each key with a private key path gives its
 * name and its path with the home directory abbreviated, sorted by name, then path, with repeated
 * paths removed.
 */
#include "SSHConfigIdentityFileCatalog.h"

#include "common/Paths.h"
#include "common/TextRules.h"

#include <QSet>

#include <algorithm>

namespace velmora {

size_t qHash(const SSHConfigIdentityFileOption &option, size_t seed) noexcept
{
    return qHashMulti(seed, option.keyName, option.value);
}

QList<SSHConfigIdentityFileOption> SSHConfigIdentityFileCatalog::options(const QList<SSHKeyItem> &keys,
                                                                         const QList<SSHKeyItem> &otherKeys,
                                                                         const QString &homeDirectoryPath)
{
    QList<SSHConfigIdentityFileOption> options;
    for (const QList<SSHKeyItem> *list : { &keys, &otherKeys }) {
        for (const SSHKeyItem &key : *list) {
            // Keys with no private key path offer nothing.
            if (key.privateKeyPath)
                options.append({ key.name, paths::abbreviatingHome(*key.privateKeyPath, homeDirectoryPath) });
        }
    }
    std::stable_sort(options.begin(), options.end(), [](const auto &a, const auto &b) {
        if (const int byName = text::localizedCaseInsensitiveCompare(a.keyName, b.keyName))
            return byName < 0;
        if (const int byPath = text::localizedCaseInsensitiveCompare(a.value, b.value))
            return byPath < 0;
        // Last tie-break; options equal even here keep their input order, keys before otherKeys,
        // since the sort is stable.
        return a.value.toUcs4() < b.value.toUcs4(); // by code point, not UTF-16 unit
    });
    QSet<QString> seen;
    // Runs after sorting, so each path keeps its first option in sort order: "work" and "deploy"
    // sharing "~/.ssh/id" leave only "deploy". Paths compare exactly, letter case included.
    options.removeIf([&seen](const SSHConfigIdentityFileOption &option) {
        const bool repeated = seen.contains(option.value);
        seen.insert(option.value);
        return repeated;
    });
    return options;
}

} // namespace velmora
