#pragma once

#include "columnkind.h"

// A column the program reads and writes, by its name and the kind of its values.
struct ColumnSpec {
    const char* name;
    ColumnKind kind;
};
