/*
 * Renders a Host save request as config text and defines the writer's error messages.
 * renderedEntry checks the alias and every writable property before any text is returned, throwing
 * SSHConfigWriterError at the first problem, so a caller gets either a whole block or nothing.
 * createEmptyConfig only asks the file system for the config file with mode 0600.
 */
#include "SSHConfigWriter.h"

#include "SSHWorkspacePath.h"
#include "common/FileSystem.h"
#include "common/TextRules.h"

namespace velmora {

SSHConfigWriterError::SSHConfigWriterError(Kind kind, QString subject)
    : kind_(kind)
    , subject_(std::move(subject))
{
}

QString SSHConfigWriterError::description() const
{
    // Each kind that carries a subject puts it in its message: the property name for the two
    // property kinds and the alias for the three Host kinds; the other kinds ignore it.
    switch (kind_) {
    case Kind::invalidPropertyName:
        return subject_ + QStringLiteral(" is not a valid SSH config property name.");
    case Kind::invalidPropertyValue:
        return subject_ + QStringLiteral(" value cannot contain line breaks.");
    case Kind::emptyHost:
        return QStringLiteral("Host alias is required.");
    case Kind::invalidHost:
        return QStringLiteral("Host alias cannot contain line breaks.");
    case Kind::hostBlockNotFound:
        // Found by its text, so a block edited in another program since the load is not found.
        return QStringLiteral("The selected Host block was changed on disk since SSH config was loaded.");
    case Kind::hostAlreadyNamed:
        return QStringLiteral("Host ") + subject_ + QStringLiteral(" is already in SSH config.");
    case Kind::hostBlockGone:
        return QStringLiteral("Host ") + subject_ + QStringLiteral(" is no longer in SSH config.");
    case Kind::hostBlockRepeated:
        return QStringLiteral("Host ") + subject_
            + QStringLiteral(" is in SSH config more than once now; nothing was changed.");
    }
    // Reached only for a value outside the enum, since every Kind returns above.
    Q_UNREACHABLE();
}

namespace SSHConfigWriter {

namespace {

// Every line break is a control or separator character, which always starts a character of its
// own, so testing code units finds exactly the characters that begin with one.
bool containsLineBreak(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return text::isNewline(c.unicode()); });
}

bool isValidPropertyName(const QString &name)
{
    const QString lowered = text::lowercased(name);
    // Host and Match start blocks of their own, so a property with either name would end the block
    // being written.
    if (lowered == QLatin1String("host") || lowered == QLatin1String("match") || name.isEmpty())
        return false;
    // Checked per grapheme cluster by its first code point, so a letter followed by combining
    // marks passes, while "-", "_" or a space anywhere rejects the name: "IdentityFile" passes and
    // "Identity-File" does not.
    const QStringList characters = text::graphemeClusters(name);
    return std::all_of(characters.begin(), characters.end(), [](const QString &character) {
        const char32_t first = character.at(0).isHighSurrogate() && character.size() > 1
            ? QChar::surrogateToUcs4(character.at(0), character.at(1))
            : character.at(0).unicode();
        return QChar::isLetter(first) || QChar::isNumber(first);
    });
}

} // namespace

QString renderedEntry(const SSHConfigHostSaveRequest &request, const QString &lineEnding,
                      SSHConfigHostPropertyIndentation propertyIndentation)
{
    using Kind = SSHConfigWriterError::Kind;
    const QString host = request.trimmedHost();
    if (host.isEmpty())
        throw SSHConfigWriterError(Kind::emptyHost);
    if (containsLineBreak(host))
        throw SSHConfigWriterError(Kind::invalidHost);
    const QString indent = value(propertyIndentation);
    // With alias "web", an LF ending and an indent of four spaces, one property User=deploy
    // renders "Host web\n    User deploy\n".
    QString rendered = QStringLiteral("Host ") + host + lineEnding;
    for (const SSHConfigHostPropertyValue &property : request.writableProperties()) {
        const QString name = text::trimmedWhitespaceAndNewlines(property.name);
        // Name and value are first trimmed of white space and line breaks, so only breaks inside
        // them are rejected below.
        const QString propertyValue = text::trimmedWhitespaceAndNewlines(property.value);
        if (!isValidPropertyName(name))
            throw SSHConfigWriterError(Kind::invalidPropertyName, name);
        if (containsLineBreak(propertyValue))
            throw SSHConfigWriterError(Kind::invalidPropertyValue, name);
        rendered += indent + name + QLatin1Char(' ') + propertyValue + lineEnding;
    }
    return rendered;
}

void createEmptyConfig(const FileSystem &files, const QString &directoryPath)
{
    (void)files.createFile(SSHWorkspacePath::configFilePath(directoryPath), 0600);
}

} // namespace SSHConfigWriter

} // namespace velmora
