#pragma once

#include "common/AppError.h"
#include "config/SSHConfigWriter.h"

#include <QString>

#include <optional>

namespace velmora {

// What the Host block editor and the delete sheet show when a press was refused because the
// block had changed on disk: that refusal, then what pressing again does now that the list shows
// the file as it is.
class SSHConfigChangedOnDiskError : public AppError {
public:
    // The sheet's button.
    enum class Press { saveChanges, deleteEntry };

    // `patterns`: the block's Host line as ssh reads it. `withoutBlock`: why the list now holds no
    // block for it (hostBlockGone, hostBlockRepeated); none when it holds one, which the next press
    // changes.
    SSHConfigChangedOnDiskError(Press press, QString patterns, std::optional<SSHConfigWriterError> withoutBlock);

    [[nodiscard]] QString description() const override;

private:
    Press press_;
    QString patterns_;
    std::optional<SSHConfigWriterError> withoutBlock_;
};

} // namespace velmora
