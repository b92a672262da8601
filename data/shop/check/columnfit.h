#pragma once

#include "columncatalogue.h"
#include "columnkind.h"

#include <QString>

#include <optional>

namespace ColumnFit {
// Why a column kept so cannot hold the program's values of the kind, in a
// few words ("reads whole numbers back as bytes"); nothing when it can.
std::optional<QString> misfit(ColumnKind kind, ColumnStorage storage);
}  // namespace ColumnFit
