/*
 * Builds the sheet's id from its kind and entry id; every kind but add reads entry_, which the
 * factories for those kinds always set, so two sheets for different entries never share an id.
 */
#include "SSHConfigSheet.h"

namespace velmora {

QString SSHConfigSheet::id() const
{
    switch (kind_) {
    case Kind::edit:
        return QStringLiteral("edit:") + entry_->id();
    case Kind::deleteEntry:
        return QStringLiteral("delete:") + entry_->id();
    case Kind::deployKey:
        return QStringLiteral("deployKey:") + entry_->id();
    case Kind::add:
        return QStringLiteral("add");
    }
    Q_UNREACHABLE();
}

} // namespace velmora
