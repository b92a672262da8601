/*
 * Holds the shop's tables as constant column lists and turns the schema script of an engine into
 * single statements. The lookups walk the constant lists and hand out pointers into them, which
 * stay valid for the life of the program. Statements come by a separate path: script() reads the
 * text from the compiled-in resource, and statementsOf() cuts it up. The column lists and the
 * scripts are not derived from each other, so a changed column has to be changed in both.
 */
#include "schema.h"

#include "customertable.h"

#include <QFile>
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

// The specs hold spans over the arrays above and copy nothing, so those arrays must have static
// storage.
const std::array shopTables{
    TableSpec{CustomerTable::Name, CustomerTable::Columns},
    TableSpec{"emp", empColumns},
    TableSpec{"monthly_expend", expendColumns},
    TableSpec{"security", securityColumns},
};

}  // namespace

// Letter case is ignored, so "EMP_ID" finds emp_id; a name the program does not know gives null,
// which callers must test for.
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
    // Qt does not allow this macro inside a namespace, which is why the function stands outside
    // the unnamed one.
    Q_INIT_RESOURCE(schema);
}

QString Schema::script(Engine engine)
{
    loadSchemaResource();
    QFile file(engine == Engine::PostgreSQL ? QStringLiteral(":/kelmora/schema/schema-postgresql.sql")
                                            : QStringLiteral(":/kelmora/schema/schema-sqlite.sql"));
    // A file that cannot be opened gives an empty script, and statements() then gives an empty
    // list rather than an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList Schema::statements(Engine engine)
{
    return statementsOf(script(engine));
}

// The "--" lines go first, so that a semicolon in one cannot cut a statement: "-- a; b" followed
// by "CREATE TABLE t (c);" gives the one statement "CREATE TABLE t (c)". The split knows nothing
// of quotes or of comments behind code, so a script must keep semicolons out of both.
QStringList Schema::statementsOf(const QString& script)
{
    QStringList lines;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    }
    QStringList statements;
    for (const QString& statement : lines.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
        // The text after the last semicolon is usually a bare line end; it is dropped here and not
        // passed on as an empty statement.
        if (!statement.trimmed().isEmpty())
            statements << statement.trimmed();
    }
    return statements;
}
