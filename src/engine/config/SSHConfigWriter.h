#pragma once

#include "PreferenceValues.h"
#include "SSHConfigHostSaveRequest.h"
#include "common/AppError.h"

#include <QString>

namespace velmora {

class FileSystem;

class SSHConfigWriterError : public AppError {
public:
    enum class Kind {
        invalidPropertyName,
        invalidPropertyValue,
        emptyHost,
        invalidHost,
        hostBlockNotFound,
        hostAlreadyNamed,
        hostBlockGone,
        hostBlockRepeated
    };

    // The subject is the payload of the two property cases (the property's name, trimmed), of
    // hostAlreadyNamed (the alias) and of hostBlockGone and hostBlockRepeated (the Host line's
    // patterns).
    explicit SSHConfigWriterError(Kind kind, QString subject = {});

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const QString &subject() const { return subject_; }
    [[nodiscard]] QString description() const override;

    friend bool operator==(const SSHConfigWriterError &a, const SSHConfigWriterError &b)
    {
        return a.kind_ == b.kind_ && a.subject_ == b.subject_;
    }

private:
    Kind kind_;
    QString subject_;
};

namespace SSHConfigWriter {

// "Host <alias>" and one "<indent><name> <value>" line per writable property, each line closed by
// lineEnding. Throws SSHConfigWriterError: emptyHost, invalidHost, then per property its name and
// its value.
[[nodiscard]] QString renderedEntry(const SSHConfigHostSaveRequest &request, const QString &lineEnding,
                                    SSHConfigHostPropertyIndentation propertyIndentation);

// Creates an empty `config` (mode 0600: ssh refuses a config others may write) in the workspace
// unless something is already there. The directory is not created. Throws FileSystemError.
void createEmptyConfig(const FileSystem &files, const QString &directoryPath);

} // namespace SSHConfigWriter

} // namespace velmora
