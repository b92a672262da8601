#include "schema.h"

#include <QFile>
#include <QStringList>

#include <array>

namespace {
using K = ColumnKind;

constexpr std::array customerColumns{
    ColumnSpec{"receipt_no", K::Integer},     ColumnSpec{"cust_name", K::Text},
    ColumnSpec{"address", K::Text},           ColumnSpec{"phone", K::Text},
    ColumnSpec{"order_date", K::Date},        ColumnSpec{"deliv_date", K::Date},
    ColumnSpec{"awami_suit_fan", K::Integer}, ColumnSpec{"awami_suit_con", K::Integer},
    ColumnSpec{"awami_suit", K::Integer},     ColumnSpec{"ladies_suit_2pc", K::Integer},
    ColumnSpec{"ladies_shirt", K::Integer},   ColumnSpec{"gharara_2pc", K::Integer},
    ColumnSpec{"shawl", K::Integer},          ColumnSpec{"sari_blouse", K::Integer},
    ColumnSpec{"pullovers", K::Integer},      ColumnSpec{"shirt", K::Integer},
    ColumnSpec{"pant", K::Integer},           ColumnSpec{"waistcoat", K::Integer},
    ColumnSpec{"suit_2pc", K::Integer},       ColumnSpec{"suit_3pc", K::Integer},
    ColumnSpec{"coat", K::Integer},           ColumnSpec{"over_coat", K::Integer},
    ColumnSpec{"achken", K::Integer},         ColumnSpec{"blanket_single", K::Integer},
    ColumnSpec{"blanket_double", K::Integer}, ColumnSpec{"tie", K::Integer},
    ColumnSpec{"jacket", K::Integer},         ColumnSpec{"curtain", K::Integer},
    ColumnSpec{"bunyan", K::Integer},         ColumnSpec{"underwear", K::Integer},
    ColumnSpec{"bed_sheet", K::Integer},      ColumnSpec{"pillow_cover", K::Integer},
    ColumnSpec{"leather_jaket", K::Integer},  ColumnSpec{"other1", K::Text},
    ColumnSpec{"other2", K::Text},            ColumnSpec{"other3", K::Text},
    ColumnSpec{"tot_qty", K::Integer},        ColumnSpec{"price", K::Amount},
};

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

const std::array shopTables{
    TableSpec{"customer", customerColumns},
    TableSpec{"emp", empColumns},
    TableSpec{"monthly_expend", expendColumns},
    TableSpec{"security", securityColumns},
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

// The schema files are compiled into this static library; its resource
// initialiser is not linked in unless something refers to it.
static void loadSchemaResource()
{
    Q_INIT_RESOURCE(schema);
}

QString Schema::script(Engine engine)
{
    loadSchemaResource();
    QFile file(engine == Engine::PostgreSQL ? QStringLiteral(":/kelmora/schema/schema-postgresql.sql")
                                            : QStringLiteral(":/kelmora/schema/schema-sqlite.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList Schema::statements(Engine engine)
{
    QStringList lines;
    for (const QString& line : script(engine).split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    }
    QStringList statements;
    for (const QString& statement : lines.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
        if (!statement.trimmed().isEmpty())
            statements << statement.trimmed();
    }
    return statements;
}
