/*
 * Makes the title of a loaded key's menu item, adding the option's value when another option has
 * the same key name.
 */
#include "SSHConfigIdentityFileMenuPresentation.h"

#include "common/TextRules.h"

#include <algorithm>

namespace velmora::SSHConfigIdentityFileMenuPresentation {

namespace {

QString normalizedKeyName(const QString &keyName)
{
    return text::lowercased(text::trimmedWhitespaceAndNewlines(keyName));
}

} // namespace

QString menuTitle(const SSHConfigIdentityFileOption &option, const QList<SSHConfigIdentityFileOption> &allOptions)
{
    const QString name = normalizedKeyName(option.keyName);
    // The count includes the option itself: Work beside " work " counts 2, so both titles gain " •
    // " and their paths.
    const auto sameName = std::count_if(allOptions.begin(), allOptions.end(), [&](const SSHConfigIdentityFileOption &other) {
        return normalizedKeyName(other.keyName) == name;
    });
    if (sameName > 1)
        return option.keyName + QStringLiteral(" \u2022 ") + option.value;
    return option.keyName;
}

} // namespace velmora::SSHConfigIdentityFileMenuPresentation
