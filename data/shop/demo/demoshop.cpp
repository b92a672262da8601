/*
 * Computes a made-up shop's orders, staff entries and monthly expenditures from a seed and writes
 * them to a database without orders. Dice supplies the numbers, and diceFor starts a stream from
 * the seed, a table number and a row index, so a row needs no state from other rows. In one
 * transaction, fill makes each table's rows by index, turns them into field values in the schema's
 * column order and hands them to a BatchInsert, which must be flushed after the last row. An added
 * or moved draw changes whatever is drawn after it on the same stream.
 */
#include "demoshop.h"

#include "schema.h"

#include "connection.h"
#include "dialect.h"
#include "fieldvalue.h"
#include "sqlfailure.h"
#include "transactionguard.h"
#include "valueconversion.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {
// A small generator of our own: the standard distributions may differ
// between library versions, and a seed must give the same shop everywhere.
class Dice {
public:
    explicit Dice(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        // The state moves on by a fixed odd step and wraps at 64 bits; the lines below scramble a
        // copy of it, so the state itself stays a plain counter.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= n < bound
    int below(int bound) { return int((unsigned __int128)next() * quint64(bound) >> 64); }
    // Both ends are included: between(1, 7) is 1 plus a draw from 0 to 6. High must not lie under
    // low.
    int between(int low, int high) { return low + below(high - low + 1); }
    // True for the draws 0 to percent - 1, so chance(8) holds for 0 to 7 out of 100. It takes one
    // number from the stream whichever way it falls.
    bool chance(int percent) { return below(100) < percent; }
    // The list must hold at least one entry: for an empty one below(0) answers 0, and there is no
    // element 0 to return.
    template <typename List>
    const auto& pick(const List& list) { return list[below(int(std::size(list)))]; }

private:
    quint64 m_state;
};

// Each row has a stream of its own, so any row can be made without the
// rows before it.
Dice diceFor(quint64 seed, quint64 table, qint64 row)
{
    // The table number sits in the top byte and the row in the bits under it, so row 5 of two
    // tables gets different streams.
    Dice mixer(seed * 0x100000001B3ull ^ (table << 56) ^ quint64(row));
    // The stream starts from a scrambled number, since neighbouring rows differ only in a few low
    // bits before that.
    return Dice(mixer.next());
}

// These numbers are part of what a seed means: changing one gives its table other rows for the
// same seed.
constexpr quint64 OrderTable = 1;
constexpr quint64 EmployeeTable = 2;
constexpr quint64 ExpenditureTable = 3;

// Given names and family names in the scripts the shop's customers write.
struct NameList {
    std::vector<const char*> given;
    std::vector<const char*> family;
};

const std::vector<NameList>& nameLists()
{
    static const std::vector<NameList> lists{
        {{"Ali", "Fatima", "Khalid", "Ayesha", "Salim", "Zainab", "Imran", "Sana", "Bilal", "Nadia", "Usman",
          "Hina", "Tariq", "Rabia", "Natalia", "Kamran", "Alina", "Faisal", "Maryam", "Asad"},
         {"Khan", "Ahmed", "Malik", "Qureshi", "Hussain", "Sheikh", "Butt", "Chaudhry", "Raza", "Siddiqui",
          "Baig", "Mirza", "Ali", "Akhtar", "Javed"}},
        {{"علی", "فاطمہ", "خالد", "عائشہ", "سلیم", "زینب", "عمران", "ثنا", "بلال", "نادیہ"},
         {"خان", "احمد", "ملک", "قریشی", "حسین", "شیخ", "رضا", "صدیقی"}},
        {{"अली", "प्रिया", "राहुल", "सीमा", "अनिल", "कविता", "सुनील", "पूजा"},
         {"शर्मा", "वर्मा", "गुप्ता", "सिंह", "पटेल", "जोशी"}},
        {{"Алина", "Дмитрий", "Наталья", "Сергей", "Ольга", "Алексей"},
         {"Иванова", "Петров", "Смирнова", "Кузнецов", "Попова"}},
        {{"Ελένη", "Νίκος", "Μαρία", "Γιώργος"}, {"Παπαδοπούλου", "Αλεξίου", "Νικολάου"}},
        {{"李娜", "王伟", "张敏", "刘洋"}, {""}},
    };
    return lists;
}

// How often each list's names come in, out of 100.
constexpr std::array<int, 6> NameListShare{58, 16, 10, 8, 4, 4};

const std::vector<const char*>& streets()
{
    static const std::vector<const char*> list{
        "Mall Road", "Main Boulevard", "Canal View", "Jail Road", "Ferozepur Road", "Model Town Link Road",
        "Garden Town", "Shadman", "Gulberg III", "Johar Town", "DHA Phase 5", "Iqbal Town",
        "مال روڈ", "گلبرگ", "ماڈل ٹاؤن", "MG Road", "Nehru Nagar", "ул. Ленина", "Οδός Ερμού"};
    return list;
}

const std::vector<const char*>& cities()
{
    static const std::vector<const char*> list{"Lahore", "Karachi", "Islamabad", "Rawalpindi", "Faisalabad",
                                               "Multan", "لاہور", "کراچی", "Delhi", "Москва"};
    return list;
}

// Items the catalogue lacks, named as the operator would type them.
const std::vector<const char*>& otherItemNames()
{
    static const std::vector<const char*> list{"Cap", "Sofa Cover", "Teddy Bear", "Prayer Mat", "Dupatta",
                                               "Car Seat Cover", "Table Cloth", "Gloves", "Scarf",
                                               "ٹوپی", "جائے نماز", "टोपी", "Кепка", "Κουβέρτα"};
    return list;
}

// Charges per piece of each catalogue garment, in rupees.
constexpr std::array<int, DemoShop::GarmentKinds> GarmentCharges{
    350, 400, 300, 250, 120, 450, 150, 380, 180, 90, 90, 140, 400, 500, 300,
    450, 600, 350, 550, 60, 300, 250, 40, 30, 120, 40, 700};
// How often each garment is in an order, out of 1000.
constexpr std::array<int, DemoShop::GarmentKinds> GarmentShare{
    30, 25, 60, 70, 80, 20, 35, 30, 40, 160, 150, 30, 45, 25, 30, 15, 8, 12, 10, 20, 25, 10, 15, 10, 20, 10, 15};

QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

// The boxes take 28, 48 and 28 characters; what the demo writes fits them.
constexpr int NameWidth = 28;
constexpr int AddressWidth = 48;

QString personName(Dice& dice)
{
    int roll = dice.below(100);
    std::size_t list = 0;
    // Takes each list's share off the roll until the rest falls within one: a roll of 80 leaves
    // 22, then 6, which is under 10 and picks the third list. The shares must add up to 100, or a
    // high roll would run past the last list.
    while (roll >= NameListShare[list]) {
        roll -= NameListShare[list];
        ++list;
    }
    const NameList& names = nameLists()[list];
    const QString given = fromUtf8(dice.pick(names.given));
    const QString family = fromUtf8(dice.pick(names.family));
    // Chinese names are written whole, without a blank.
    const QString name = family.isEmpty() ? given : given + QLatin1Char(' ') + family;
    return name.left(NameWidth);
}

QString address(Dice& dice)
{
    return QStringLiteral("%1 %2, %3")
        .arg(dice.between(1, 480))
        .arg(fromUtf8(dice.pick(streets())), fromUtf8(dice.pick(cities())))
        .left(AddressWidth);
}

// Eight in a hundred have no number; of the rest 65 in a hundred get the first form, so about 60
// percent of all, and about 32 percent the second.
QString phone(Dice& dice)
{
    if (dice.chance(8))
        return QString();
    if (dice.chance(65))
        return QStringLiteral("03%1%2-%3")
            .arg(dice.below(5))
            .arg(dice.below(10))
            .arg(dice.between(1000000, 9999999));
    return QStringLiteral("+92 42 %1 %2").arg(dice.between(3500, 3599)).arg(dice.between(1000, 9999));
}

Amount rupees(qint64 whole, int paisa = 0)
{
    // Works in whole units without floating point, so rupees(350, 50) is exactly 350.50. The
    // hundredth is an integer division, which needs UnitsPerWhole to be a multiple of 100.
    return Amount::fromUnits(whole * Amount::UnitsPerWhole + qint64(paisa) * (Amount::UnitsPerWhole / 100));
}

// The last day of the month that lies months after the first one.
QDate monthEnd(QDate first, int months)
{
    // Counting starts from the first of the month, because every month has that day: from 31
    // January one month on, this gives 1 February and the next line the last day of February.
    const QDate month = QDate(first.year(), first.month(), 1).addMonths(months);
    return month.addDays(month.daysInMonth() - 1);
}

int monthsOf(const DemoShop& shop)
{
    return shop.options().years * 12;
}

// The shop's staff; every one has an entry each month.
struct StaffMember {
    const char* name;
    int baseSalary;
};
// The position in this list is what employeeEntry works out from an entry's index, so a new or
// moved member changes which entries belong to whom.
constexpr std::array<StaffMember, 6> Staff{{{"Rashid Mehmood", 18000},
                                            {"Shazia Parveen", 16000},
                                            {"Naveed Iqbal", 15000},
                                            {"غلام مصطفیٰ", 14000},
                                            {"Sunita Devi", 13000},
                                            {"Ali Hamza", 12000}}};

// The writes of one table: a prepared statement of several rows at a time.
class BatchInsert {
public:
    // A full statement holds this many times the table's columns in parameters, and databases
    // limit how many one statement may have; a larger batch must stay under that limit.
    static constexpr int RowsPerBatch = 40;

    // The database and the dialect are kept as references and must outlive this object; the
    // columns are copied.
    BatchInsert(QSqlDatabase& database, const Dialect& dialect, const QString& table,
                const std::vector<std::pair<const char*, ColumnKind>>& columns)
        : m_database(database), m_dialect(dialect), m_table(table), m_columns(columns), m_query(database)
    {
    }

    // Sends the rows as soon as 40 have gathered. Fewer stay pending, and nothing sends them on
    // destruction, so the caller ends with flush: 100 rows go out as 40, 40 and, by that last
    // call, 20.
    Outcome add(std::vector<FieldValue> row)
    {
        m_pending.push_back(std::move(row));
        if (int(m_pending.size()) == RowsPerBatch)
            return flush();
        return {};
    }

    // Full batches share one prepared statement, while a shorter remainder gets one of its own
    // length, because the number of rows is part of the SQL text. With nothing pending it succeeds
    // without touching the database.
    Outcome flush()
    {
        if (m_pending.empty())
            return {};
        QSqlQuery* query = &m_query;
        QSqlQuery last(m_database);
        if (int(m_pending.size()) == RowsPerBatch) {
            // Prepared at the first full batch, so a table of fewer than 40 rows never prepares
            // the long statement.
            if (!m_prepared) {
                if (!m_query.prepare(statement(RowsPerBatch)))
                    return sqlFailure(m_query.lastError());
                m_prepared = true;
            }
        } else {
            if (!last.prepare(statement(int(m_pending.size()))))
                return sqlFailure(last.lastError());
            query = &last;
        }
        // The position runs on through all rows: with 7 columns, the first value of the second row
        // is parameter 7. Each row must therefore hold exactly one value per column.
        int position = 0;
        for (const std::vector<FieldValue>& row : m_pending) {
            for (const FieldValue& value : row)
                query->bindValue(position++, ValueConversion::toParameter(value));
        }
        if (!query->exec())
            return sqlFailure(query->lastError());
        // Reached only after a successful write; after a failure the rows are still pending.
        m_pending.clear();
        return {};
    }

private:
    QString statement(int rows) const
    {
        QStringList names;
        QStringList parameters;
        for (const auto& [name, kind] : m_columns) {
            names << m_dialect.quoted(QLatin1String(name));
            parameters << m_dialect.parameter(kind);
        }
        const QString oneRow = QLatin1Char('(') + parameters.join(QLatin1String(", ")) + QLatin1Char(')');
        QStringList rowList;
        for (int i = 0; i < rows; ++i)
            rowList << oneRow;
        // The three texts go in by a single call to arg, which replaces all markers at once, so a
        // percent sign in a name is not taken for a marker.
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(m_dialect.quoted(m_table), names.join(QLatin1String(", ")), rowList.join(QLatin1String(", ")));
    }

    QSqlDatabase& m_database;
    const Dialect& m_dialect;
    QString m_table;
    std::vector<std::pair<const char*, ColumnKind>> m_columns;
    QSqlQuery m_query;
    bool m_prepared = false;
    std::vector<std::vector<FieldValue>> m_pending;
};

using K = ColumnKind;

// Every column of one of the shop's tables but the key the database assigns.
std::vector<std::pair<const char*, ColumnKind>> columnsBesideKey(const char* tableName)
{
    // The name must be one of the schema's tables, since the result is used at once.
    const TableSpec* table = Schema::table(QString::fromLatin1(tableName));
    std::vector<std::pair<const char*, ColumnKind>> list;
    for (const ColumnSpec& column : table->columns) {
        // Leaving the key out of the INSERT lets the database number the rows. The list keeps only
        // the pointer to each name, so the schema's names must outlive it.
        if (QLatin1String(column.name) != QLatin1String(table->numberedKey))
            list.emplace_back(column.name, column.kind);
    }
    return list;
}

const std::vector<std::pair<const char*, ColumnKind>>& orderColumns()
{
    static const std::vector<std::pair<const char*, ColumnKind>> columns = columnsBesideKey(CustomerTable::Name);
    return columns;
}

const std::vector<std::pair<const char*, ColumnKind>>& employeeColumns()
{
    static const std::vector<std::pair<const char*, ColumnKind>> columns = columnsBesideKey("emp");
    return columns;
}

const std::vector<std::pair<const char*, ColumnKind>>& expenditureColumns()
{
    static const std::vector<std::pair<const char*, ColumnKind>> columns = columnsBesideKey("monthly_expend");
    return columns;
}

// The values of an order in the order of orderColumns().
std::vector<FieldValue> orderRow(const DemoShop::Order& order)
{
    // Values meet their columns by position alone, so a column added or moved in the schema needs
    // the same change here, and likewise in employeeRow and expenditureRow.
    std::vector<FieldValue> row{FieldValue::text(order.name),       FieldValue::text(order.address),
                                FieldValue::text(order.phone),      FieldValue::date(order.orderDate),
                                FieldValue::date(order.delivDate)};
    for (const int count : order.garments)
        row.push_back(FieldValue::integer(count));
    for (int item = 0; item < DemoShop::OtherItems; ++item)
        row.push_back(FieldValue::text(order.otherText(item)));
    row.push_back(FieldValue::integer(order.totalQuantity()));
    row.push_back(FieldValue::amount(order.price));
    return row;
}

std::vector<FieldValue> employeeRow(const DemoShop::EmployeeEntry& entry)
{
    return {FieldValue::text(entry.name),      FieldValue::text(entry.address), FieldValue::text(entry.phone),
            FieldValue::amount(entry.salary),  FieldValue::integer(entry.attendance),
            FieldValue::date(entry.date),      FieldValue::amount(entry.overtime)};
}

std::vector<FieldValue> expenditureRow(const DemoShop::Expenditure& expenditure)
{
    std::vector<FieldValue> row{FieldValue::date(expenditure.date)};
    for (const Amount amount : expenditure.amounts)
        row.push_back(FieldValue::amount(amount));
    row.push_back(FieldValue::amount(expenditure.total()));
    return row;
}

Result<bool> holdsOrders(QSqlDatabase& database)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // A count that yields no row is treated as a failure too, so false means that the table was
    // read and is empty.
    if (!query.exec(QStringLiteral("select count(*) from customer")) || !query.next())
        return sqlFailure(query.lastError());
    return query.value(0).toLongLong() > 0;
}
}  // namespace

QString DemoShop::Order::otherText(int item) const
{
    // The name and the count share one text column: "Cap" with a count of 3 becomes "Cap:3". The
    // item must lie between 0 and OtherItems - 1.
    return otherNames[item] + QLatin1Char(':') + QString::number(otherCounts[item]);
}

int DemoShop::Order::totalQuantity() const
{
    // Counts pieces, not kinds: two garments of one kind, one of another and three caps make 6.
    int total = 0;
    for (const int count : garments)
        total += count;
    for (const int count : otherCounts)
        total += count;
    return total;
}

Amount DemoShop::Expenditure::total() const
{
    // Summed in whole units, so the total stored beside the amounts matches them without rounding.
    qint64 units = 0;
    for (const Amount amount : amounts)
        units += amount.units();
    return Amount::fromUnits(units);
}

DemoShop::DemoShop(Options options) : m_options(options)
{
    // A negative number of orders becomes 0, and the years are held within 1 to 100, so the dates
    // and counts below can rely on at least twelve months.
    m_options.orders = std::max<qint64>(0, m_options.orders);
    m_options.years = std::clamp(m_options.years, 1, 100);
}

QDate DemoShop::lastDay()
{
    // A fixed day instead of today, so that a seed gives the same dates whenever the shop is made.
    return QDate(2024, 12, 31);
}

QDate DemoShop::firstDay() const
{
    // Always a 1 January: for five years, 31 December 2019 plus one day is 1 January 2020.
    return lastDay().addYears(-m_options.years).addDays(1);
}

DemoShop::Order DemoShop::order(qint64 index) const
{
    Dice dice = diceFor(m_options.seed, OrderTable, index);
    Order order;
    order.name = personName(dice);
    order.address = dice.chance(6) ? QString() : address(dice);
    order.phone = phone(dice);
    // Orders come in day by day, in receipt order, evenly over the years.
    const qint64 days = firstDay().daysTo(lastDay()) + 1;
    // Keeps the division below from dividing by zero when the shop has no orders.
    const qint64 orders = std::max<qint64>(1, m_options.orders);
    // Multiplies before dividing, to spread the orders evenly: with one year (366 days) and 1000
    // orders, index 500 gives day 183, 2 July 2024, and index 999 gives day 365, 31 December. The
    // index must lie under the number of orders to stay in the period.
    order.orderDate = firstDay().addDays(index * days / orders);
    // The last orders may be delivered after lastDay, up to a week into January.
    order.delivDate = order.orderDate.addDays(dice.between(1, 7));

    qint64 charges = 0;
    const int kinds = dice.between(1, 4);
    for (int chosen = 0; chosen < kinds; ++chosen) {
        int roll = dice.below(1000);
        int kind = 0;
        // The same walk as in personName, over shares out of 1000: a roll of 100 leaves 70, then
        // 45, which is under 60 and picks garment 2. The last garment takes whatever remains, so
        // the index stays within the list.
        while (kind < GarmentKinds - 1 && roll >= GarmentShare[kind]) {
            roll -= GarmentShare[kind];
            ++kind;
        }
        const int count = dice.chance(70) ? dice.between(1, 3) : dice.between(4, 12);
        // Added, not set, because two rounds may pick the same garment; an order can thus have
        // fewer kinds than were drawn.
        order.garments[kind] += count;
        charges += qint64(count) * GarmentCharges[kind];
    }
    for (int item = 0; item < OtherItems; ++item) {
        // The first place is filled in 12 of 100 orders, each further one in 3, independently of
        // the others.
        if (item == 0 ? dice.chance(12) : dice.chance(3)) {
            order.otherNames[item] = fromUtf8(dice.pick(otherItemNames()));
            order.otherCounts[item] = dice.between(1, 4);
            charges += qint64(order.otherCounts[item]) * 150;
        }
    }
    // An express order costs half as much again; now and then a discount.
    if (dice.chance(10))
        charges += charges / 2;
    const int paisa = dice.chance(15) ? 50 : 0;
    if (dice.chance(5))
        charges = charges * 9 / 10;
    // The paisa are added after surcharge and discount: charges of 1050 become 1575 as an express
    // order, 1417 after the discount (the half rupee is dropped), and 1417.50 with 50 paisa.
    order.price = rupees(charges, paisa);
    return order;
}

qint64 DemoShop::employeeEntryCount() const
{
    return qint64(monthsOf(*this)) * qint64(Staff.size());
}

DemoShop::EmployeeEntry DemoShop::employeeEntry(qint64 index) const
{
    // Entries run month by month through the whole staff: with six members, index 75 is month 12,
    // the first month of the second year, and member 3, whose 14000 has become 15120 by one raise.
    const int month = int(index / qint64(Staff.size()));
    const StaffMember& member = Staff[std::size_t(index % qint64(Staff.size()))];
    // A negative row, -1 for the first member, gives each person a stream that no monthly entry
    // uses. Address and phone so stay the same in every month.
    Dice person = diceFor(m_options.seed, EmployeeTable, -1 - index % qint64(Staff.size()));
    Dice dice = diceFor(m_options.seed, EmployeeTable, index);
    EmployeeEntry entry;
    entry.name = fromUtf8(member.name);
    entry.address = address(person);
    entry.phone = phone(person);
    // A raise of eight per cent each year, to the rupee.
    qint64 salary = member.baseSalary;
    for (int year = 0; year < month / 12; ++year)
        salary = salary * 108 / 100;
    entry.salary = rupees(salary);
    entry.date = monthEnd(firstDay(), month);
    // The draw goes up to 31 and is cut to the month's length, so February never shows more days
    // than it has.
    entry.attendance = std::min(entry.date.daysInMonth(), dice.between(22, 31));
    entry.overtime = dice.chance(40) ? rupees(dice.between(2, 40) * 50) : Amount();
    return entry;
}

qint64 DemoShop::expenditureCount() const
{
    return monthsOf(*this);
}

DemoShop::Expenditure DemoShop::expenditure(qint64 index) const
{
    Dice dice = diceFor(m_options.seed, ExpenditureTable, index);
    Expenditure expenditure;
    expenditure.date = monthEnd(firstDay(), int(index));
    // Typical monthly ranges in rupees, in the order of the columns.
    constexpr std::array<std::pair<int, int>, Expenditure::Amounts> ranges{{{8000, 20000},
                                                                           {1500, 4000},
                                                                           {800, 2500},
                                                                           {0, 1500},
                                                                           {6000, 18000},
                                                                           {1200, 3500},
                                                                           {900, 6000},
                                                                           {300, 900},
                                                                           {0, 5000},
                                                                           {200, 1200}}};
    // Whole rupees from the column's range plus 0, 25, 50 or 75 paisa, so the first amount can
    // reach 20000.75. The ranges must follow the order of the table's amount columns.
    for (int i = 0; i < Expenditure::Amounts; ++i)
        expenditure.amounts[i] = rupees(dice.between(ranges[i].first, ranges[i].second), dice.between(0, 3) * 25);
    return expenditure;
}

Outcome DemoShop::fill(Connection& connection, const Progress& progress) const
{
    if (!connection.isOpen())
        return DataError{ErrorNumber::NotOpen, QStringLiteral("The database is not open.")};
    QSqlDatabase& database = connection.database();
    const Result<bool> hasOrders = holdsOrders(database);
    if (!hasOrders.ok())
        return hasOrders.error();
    // Only orders refuse the fill; rows in the other two tables are not looked at.
    if (hasOrders.value())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The database holds orders already; a demo shop goes only into a database "
                                        "without orders. Nothing was written.")};

    const qint64 total = m_options.orders + employeeEntryCount() + expenditureCount();
    qint64 written = 0;
    // Reports at every 10000th row, or at once when told to; without a progress function it does
    // nothing.
    const auto report = [&](bool always) {
        if (progress && (always || written % 10000 == 0))
            progress(written, total);
    };

    TransactionGuard transaction(database);
    if (!transaction.begun())
        return transaction.error();
    const Dialect& dialect = connection.dialect();
    struct Table {
        QString name;
        // A reference is enough, because the column lists are static and live until the program
        // ends.
        const std::vector<std::pair<const char*, ColumnKind>>& columns;
        qint64 rows;
        std::function<std::vector<FieldValue>(qint64)> row;
    };
    // Each table brings a function that makes one row from its index, so rows are computed as they
    // are written and at most one batch is held in memory.
    const std::vector<Table> tables{
        {QLatin1String(CustomerTable::Name), orderColumns(), m_options.orders,
         [this](qint64 i) { return orderRow(order(i)); }},
        {QStringLiteral("emp"), employeeColumns(), employeeEntryCount(),
         [this](qint64 i) { return employeeRow(employeeEntry(i)); }},
        {QStringLiteral("monthly_expend"), expenditureColumns(), expenditureCount(),
         [this](qint64 i) { return expenditureRow(expenditure(i)); }},
    };
    report(true);
    for (const Table& table : tables) {
        BatchInsert insert(database, dialect, table.name, table.columns);
        for (qint64 i = 0; i < table.rows; ++i) {
            if (const Outcome added = insert.add(table.row(i)); !added.ok())
                return added;
            // Counts a row once it is handed over, though it may still wait in the batch and is
            // not yet committed.
            ++written;
            report(false);
        }
        // Sends the last, partly filled batch before the BatchInsert goes out of scope and its
        // pending rows with it.
        if (const Outcome flushed = insert.flush(); !flushed.ok())
            return flushed;
    }
    if (const Outcome committed = transaction.commit(); !committed.ok())
        return committed;
    // The closing report comes after the commit, and brings the count to the total even when that
    // is no multiple of 10000.
    report(true);
    return {};
}
