#pragma once

// What the data layer converts a column's values to and from.
enum class ColumnKind { Text, Integer, Amount, Date, Real };
