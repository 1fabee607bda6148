#include "SSHConfigWriter.h"

#include "SSHWorkspacePath.h"
#include "common/FileSystem.h"
#include "common/TextRules.h"

namespace velmora {

SSHConfigWriterError::SSHConfigWriterError(Kind kind, QString propertyName)
    : kind_(kind)
    , propertyName_(std::move(propertyName))
{
}

QString SSHConfigWriterError::description() const
{
    switch (kind_) {
    case Kind::invalidPropertyName:
        return propertyName_ + QStringLiteral(" is not a valid SSH config property name.");
    case Kind::invalidPropertyValue:
        return propertyName_ + QStringLiteral(" value cannot contain line breaks.");
    case Kind::emptyHost:
        return QStringLiteral("Host alias is required.");
    case Kind::invalidHost:
        return QStringLiteral("Host alias cannot contain line breaks.");
    case Kind::hostBlockNotFound:
        return QStringLiteral("The selected Host block could not be found in SSH config.");
    }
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
    if (lowered == QLatin1String("host") || lowered == QLatin1String("match") || name.isEmpty())
        return false;
    const QStringList characters = text::graphemeClusters(name);
    return std::all_of(characters.begin(), characters.end(), [](const QString &character) {
        const char32_t first = character.at(0).isHighSurrogate() && character.size() > 1
            ? QChar::surrogateToUcs4(character.at(0), character.at(1))
            : character.at(0).unicode();
        return QChar::isLetter(first) || QChar::isNumber(first);
    });
}

QString backupPath(const QString &filePath, int index)
{
    return filePath + QStringLiteral(".backup.") + QString::number(index);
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
    QString rendered = QStringLiteral("Host ") + host + lineEnding;
    for (const SSHConfigHostPropertyValue &property : request.writableProperties()) {
        const QString name = text::trimmedWhitespaceAndNewlines(property.name);
        const QString propertyValue = text::trimmedWhitespaceAndNewlines(property.value);
        if (!isValidPropertyName(name))
            throw SSHConfigWriterError(Kind::invalidPropertyName, name);
        if (containsLineBreak(propertyValue))
            throw SSHConfigWriterError(Kind::invalidPropertyValue, name);
        rendered += indent + name + QLatin1Char(' ') + propertyValue + lineEnding;
    }
    return rendered;
}

QString preferredLineEnding(const QString &text)
{
    if (text.contains(QLatin1String("\r\n")))
        return QStringLiteral("\r\n");
    if (text.contains(QLatin1Char('\r')))
        return QStringLiteral("\r");
    return QStringLiteral("\n");
}

void createEmptyConfig(const FileSystem &files, const QString &directoryPath)
{
    (void)files.createFile(SSHWorkspacePath::configFilePath(directoryPath), 0600);
}

void createBackupIfNeeded(const FileSystem &files, const QString &filePath, int limit)
{
    const int kept = SSHConfigBackupLimit::clamped(limit);
    if (kept == 0 || !files.exists(filePath))
        return;
    // Slots past the limit (left by a higher one earlier) and the oldest kept slot make room.
    for (int index = SSHConfigBackupLimit::maximum; index >= kept; --index) {
        if (files.exists(backupPath(filePath, index)))
            files.removeItem(backupPath(filePath, index));
    }
    // Highest first, so each destination is already free.
    for (int index = kept - 1; index >= 1; --index) {
        if (files.exists(backupPath(filePath, index)))
            files.moveItem(backupPath(filePath, index), backupPath(filePath, index + 1));
    }
    files.copyItem(filePath, backupPath(filePath, 1));
}

} // namespace SSHConfigWriter

} // namespace velmora
