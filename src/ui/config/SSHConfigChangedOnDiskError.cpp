/*
 * Builds the message for a press refused because the Host block changed on disk. The writer's
 * hostBlockNotFound text always comes first; it is followed either by the reason the list now
 * holds no block, or by what pressing the same button again will do.
 */
#include "SSHConfigChangedOnDiskError.h"

namespace velmora {

SSHConfigChangedOnDiskError::SSHConfigChangedOnDiskError(Press press, QString patterns,
                                                         std::optional<SSHConfigWriterError> withoutBlock)
    : press_(press)
    , patterns_(std::move(patterns))
    , withoutBlock_(std::move(withoutBlock))
{
}

QString SSHConfigChangedOnDiskError::description() const
{
    const QString refusal = SSHConfigWriterError(SSHConfigWriterError::Kind::hostBlockNotFound).description();
    // With no block listed, there is no next press to describe, so the reason the block is missing
    // takes the place of the button hint.
    if (withoutBlock_)
        return refusal + QLatin1Char(' ') + withoutBlock_->description();
    switch (press_) {
    case Press::saveChanges:
        return refusal + QStringLiteral(" Press Save Changes again to replace Host ") + patterns_
            + QStringLiteral(" as it is now on disk with the rows above.");
    case Press::deleteEntry:
        return refusal + QStringLiteral(" Press Delete Entry again to remove Host ") + patterns_
            + QStringLiteral(" as it is now on disk.");
    }
    // Reached only for a value outside Press, since both cases above return.
    Q_UNREACHABLE();
}

} // namespace velmora
