/*
 * Holds the fixed description of the shop's tables and looks up tables and columns by name,
 * whatever their letter case. Lookups hand out pointers into constant data that lives as long as
 * the program, so callers neither copy nor free them; a name that is not listed gives nullptr,
 * which has to be checked for.
 */
#include "schema.h"

#include "customertable.h"

#include <QStringList>

#include <array>

namespace {
using K = ColumnKind;

constexpr std::array empColumns{
    ColumnSpec{"emp_id", K::Integer}, ColumnSpec{"emp_name", K::Text},   ColumnSpec{"address", K::Text},
    ColumnSpec{"phone", K::Text},     ColumnSpec{"salary", K::Amount},   ColumnSpec{"attendance", K::Integer},
    ColumnSpec{"date", K::Date},      ColumnSpec{"overtime", K::Amount},
};

constexpr std::array expendColumns{
    ColumnSpec{"date", K::Date},
    ColumnSpec{"material", K::Amount},    ColumnSpec{"plastic_bag", K::Amount},
    ColumnSpec{"hanger", K::Amount},      ColumnSpec{"printer", K::Amount},
    ColumnSpec{"elect_bill", K::Amount},  ColumnSpec{"phone_bill", K::Amount},
    ColumnSpec{"gas_bill", K::Amount},    ColumnSpec{"water_bill", K::Amount},
    ColumnSpec{"maintain", K::Amount},    ColumnSpec{"stationary", K::Amount},
    ColumnSpec{"tot_monthly_expend", K::Amount},
};

constexpr std::array securityColumns{
    ColumnSpec{"password", K::Text},
};

// Each entry refers to its column array instead of copying it. The keys expend_id and security_id
// are not among their tables' columns, so column() gives nullptr for them, while emp_id is found.
const std::array shopTables{
    TableSpec{CustomerTable::Name, CustomerTable::Columns, CustomerTable::Key},
    TableSpec{"emp", empColumns, "emp_id"},
    TableSpec{"monthly_expend", expendColumns, "expend_id"},
    TableSpec{"security", securityColumns, "security_id"},
};

}  // namespace

const ColumnSpec* TableSpec::column(QStringView columnName) const
{
    for (const ColumnSpec& spec : columns) {
        if (columnName.compare(QLatin1String(spec.name), Qt::CaseInsensitive) == 0)
            return &spec;
    }
    return nullptr;
}

std::span<const TableSpec> Schema::tables()
{
    return shopTables;
}

const TableSpec* Schema::table(QStringView tableName)
{
    for (const TableSpec& spec : shopTables) {
        if (tableName.compare(QLatin1String(spec.name), Qt::CaseInsensitive) == 0)
            return &spec;
    }
    return nullptr;
}

