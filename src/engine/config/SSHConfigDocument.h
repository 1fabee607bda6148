#pragma once

#include "PreferenceValues.h"
#include "SSHConfigDocumentSnapshot.h"
#include "SSHConfigMutation.h"

#include <QMap>
#include <QString>

#include <optional>

namespace velmora {

class FileSystem;
class SSHConfigHostBlockChecking;

// The `config` of one workspace, loaded for one storage operation and dropped after it.
struct SSHConfigDocument {
    QString configPath; // absolute
    QString lineEnding; // of the text as loaded; used for every line rendered anew
    SSHConfigDocumentSnapshot snapshot;

    [[nodiscard]] QList<SSHConfigEntry> entries() const { return snapshot.entries(); }

    // Throws SSHConfigLoadError::fileMissing (with the "~" form of the path) when nothing is
    // there, FileSystemError or TextEncodingError when the file cannot be read as UTF-8 text.
    [[nodiscard]] static SSHConfigDocument load(const FileSystem &files, const QString &directoryPath);
    // Absent instead of fileMissing.
    [[nodiscard]] static std::optional<SSHConfigDocument> loadIfPresent(const FileSystem &files,
                                                                        const QString &directoryPath);
    // Either addition first creates an empty config when there is none; the others need the file.
    [[nodiscard]] static SSHConfigDocument loadOrCreateForMutation(const FileSystem &files,
                                                                   const SSHConfigMutation &mutation,
                                                                   const QString &directoryPath);

    // Throws SSHConfigWriterError or SSHConfigCheckError: hostAlreadyNamed first, then the request's
    // validation, then hostBlockNotFound, then ssh's check of the whole file with the new or
    // changed block (a deletion is not checked). The document is unchanged after a failure.
    void applyHostMutation(const SSHConfigMutation &mutation, SSHConfigHostPropertyIndentation propertyIndentation,
                           const SSHConfigHostBlockChecking &checker);

    // Re-indents the directives of every Host block, makes the numbered backup and replaces the
    // file atomically (a symbolic link stays one, the mode is kept). Throws FileSystemError;
    // after a failed backup the file is unchanged.
    void write(const FileSystem &files, SSHConfigHostPropertyIndentation propertyIndentation, int backupLimit) const;

    // Points every IdentityFile line whose value is an old key path (absolute, or "~" for a path
    // under home) at the new path, keeping quotes, separator and what follows the value.
    void renameIdentityFileReferences(const QMap<QString, QString> &renamedPaths);

    friend bool operator==(const SSHConfigDocument &, const SSHConfigDocument &) = default;
};

} // namespace velmora
