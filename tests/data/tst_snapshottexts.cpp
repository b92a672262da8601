/*
 * Checks that texts keep their exact content on the way from the database through a record set's
 * snapshot and back, first over the customer table and then on ColumnStore alone. The table tests
 * insert one customer per entry of Names, load the set and walk it from its current row, with or
 * without a filter. The ColumnStore tests build small parts by hand, join them into one store and
 * then write to, copy and shorten the result. What they watch is row order, nulls, wide numbers
 * and whether rows already read stay at their address.
 */
#include "columnstore.h"
#include "connection.h"
#include "recordset.h"
#include "settings.h"
#include "testdatabase.h"

#include <QTest>

// Texts of a snapshot are held as UTF-8: what the operator sees, searches
// for and stores must be exactly the text the database holds, in any script.
namespace {
// "Ali" and "Ålî" differ only in their accents, and the emoji takes two UTF-16 units but four
// bytes of UTF-8. The order matters, since the rows are expected back as they were inserted.
const QStringList Names{QStringLiteral("Ali"), QStringLiteral("علی رضا"), QStringLiteral("Ελένη 😀"),
                        QStringLiteral("Ålî"), QString()};

// An error comes out as a text with its number, so a comparison fails showing the cause.
QString textOf(const RecordSet& set, const QString& column)
{
    const Result<FieldValue> value = set.field(column);
    return value.ok() ? value.value().toTextOrEmpty() : QStringLiteral("<error %1>").arg(value.error().number);
}
}  // namespace

class SnapshotTextsTest : public QObject {
    Q_OBJECT

private:
    Connection m_connection;
    RecordSet m_set;

    // The rows go in before the set is opened, so they belong to what it reads, and the wait lets
    // the tests compare the complete snapshot. The set then stands on the first row.
    void openCustomers()
    {
        for (const QString& name : Names) {
            TestDatabase::exec(QStringLiteral("insert into customer (cust_name, address, tot_qty) values (?, ?, 0)"),
                               {name, QStringLiteral("addr ") + name});
        }
        if (!m_connection.isOpen())
            KELMORA_VERIFY_OK(m_connection.open(AppSettings::connection()));
        KELMORA_VERIFY_OK(m_set.open(QStringLiteral("select * from customer"), m_connection));
        KELMORA_VERIFY_OK(m_set.waitForLoad());
    }

    // Walks on from the current row without going back to the first, so it must follow directly on
    // an opening or a filter. A filter that finds nothing ends the loop at once and leaves an
    // empty list.
    void compareNamesSeen(const QStringList& expected)
    {
        QStringList seen;
        while (!m_set.eof() && !m_set.bof()) {
            seen << textOf(m_set, QStringLiteral("cust_name"));
            KELMORA_VERIFY_OK(m_set.moveNext());
        }
        QCOMPARE(seen, expected);
    }

private slots:
    void init() { TestDatabase::recreate(); }
    void cleanup()
    {
        m_set.close();
        m_connection.close();
    }

    void everyScriptReadsBackAsStored()
    {
        openCustomers();
        QStringList expected = Names;
        expected.last() = QString();  // an empty text reads as empty
        compareNamesSeen(expected);
    }

    // An equals sign compares the whole text, accents included: 'Ελένη' does not find "Ελένη 😀",
    // and 'Ali' does not find "Ålî". With like, each asterisk stands for any run of characters.
    // The address row relies on the "addr " that openCustomers puts before each name.
    void filterFindsTextsOfEveryScript_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("equal, Arabic") << "cust_name = 'علی رضا'" << QStringList{"علی رضا"};
        QTest::newRow("equal, Greek and emoji") << "cust_name = 'Ελένη 😀'" << QStringList{"Ελένη 😀"};
        QTest::newRow("equal, accents differ") << "cust_name = 'Ali'" << QStringList{"Ali"};
        QTest::newRow("equal, part only") << "cust_name = 'Ελένη'" << QStringList{};
        QTest::newRow("like, emoji") << "cust_name like '*😀*'" << QStringList{"Ελένη 😀"};
        QTest::newRow("like, Arabic part") << "cust_name like '*لی*'" << QStringList{"علی رضا"};
        QTest::newRow("like, accented") << "cust_name like 'Å*'" << QStringList{"Ålî"};
        QTest::newRow("like, address") << "address like 'addr Ελ*'" << QStringList{"Ελένη 😀"};
    }

    void filterFindsTextsOfEveryScript()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        openCustomers();
        KELMORA_VERIFY_OK(m_set.setFilter(filter));
        compareNamesSeen(names);
    }

    void storedTextIsFoundAndReadBack()
    {
        openCustomers();
        // The set stands on its first row after opening, so the new name replaces "Ali". It is
        // then looked for in three places: the current row, a filter over the snapshot and the
        // database itself.
        KELMORA_VERIFY_OK(m_set.setField(QStringLiteral("cust_name"), QStringLiteral("Zoë 李娜")));
        KELMORA_VERIFY_OK(m_set.update());
        QCOMPARE(textOf(m_set, QStringLiteral("cust_name")), QStringLiteral("Zoë 李娜"));
        KELMORA_VERIFY_OK(m_set.setFilter(QStringLiteral("cust_name = 'Zoë 李娜'")));
        compareNamesSeen({QStringLiteral("Zoë 李娜")});
        QCOMPARE(TestDatabase::count(QStringLiteral("customer where cust_name = 'Zoë 李娜'")), 1);
    }

    // A driver's bytes that are not UTF-8 read as QString::fromUtf8 reads
    // them, and match only what they read as.
    void bytesThatAreNotUtf8ReadAsTheirReplacement()
    {
        // The byte ff never occurs in UTF-8, and c3 opens a two-byte character that is cut off
        // here. Each reads as one replacement character, and utf8 returns the encoding of that
        // text, eight bytes, not the four put in.
        const QByteArray bytes("ab\xff\xc3", 4);
        ColumnStore store(QStringLiteral("t"), ColumnKind::Text);
        store.appendUtf8(bytes.constData(), bytes.size());
        QCOMPARE(store.text(0), QString::fromUtf8(bytes));
        QCOMPARE(store.utf8(0), QString::fromUtf8(bytes).toUtf8());
    }

    void joinedPartsKeepEveryRowInOrder()
    {
        ColumnStore first(QStringLiteral("n"), ColumnKind::Integer);
        ColumnStore second(QStringLiteral("n"), ColumnKind::Integer);
        first.appendNumber(1);
        first.appendNull();
        // This number needs more than 32 bits while the first part holds only a small one, so the
        // joined store must keep both exactly, along with the null between them.
        second.appendNumber(5'000'000'000);
        second.appendNumber(-3);
        ColumnStore texts1(QStringLiteral("t"), ColumnKind::Text);
        ColumnStore texts2(QStringLiteral("t"), ColumnKind::Text);
        texts1.appendText(u"Ελ");
        // The null stands right at the seam between the two parts, where a row miscounted by one
        // would show.
        texts2.appendNull();
        texts2.appendText(u"😀x");
        const ColumnStore numbers = ColumnStore::joined({&first, &second});
        const ColumnStore texts = ColumnStore::joined({&texts1, &texts2});
        QCOMPARE(numbers.size(), 4u);
        QCOMPARE(numbers.number(0), 1);
        QVERIFY(numbers.isNull(1));
        QCOMPARE(numbers.number(2), 5'000'000'000);
        QCOMPARE(numbers.number(3), -3);
        QCOMPARE(texts.size(), 3u);
        QCOMPARE(texts.text(0), QStringLiteral("Ελ"));
        QVERIFY(texts.isNull(1));
        QCOMPARE(texts.text(2), QStringLiteral("😀x"));
        QCOMPARE(first.size(), 0u);  // the parts are emptied
        QCOMPARE(texts2.size(), 0u);
    }

    // A whole table's store is sealed once read: a write or an Add then
    // goes beside the rows read and moves none of them, however large.
    void writesAfterTheSealLeaveTheRowsReadInPlace()
    {
        ColumnStore part1(QStringLiteral("t"), ColumnKind::Text);
        ColumnStore part2(QStringLiteral("t"), ColumnKind::Text);
        part1.appendText(u"Ali");
        part1.appendText(u"Ελένη");
        part2.appendNull();
        part2.appendUtf8("Zoe", 3);
        ColumnStore texts = ColumnStore::joined({&part1, &part2});
        QVERIFY(texts.sealed());
        // The address of the first row's bytes is compared again after the writes; it would change
        // if the joined rows were copied to a larger buffer.
        const char* firstBytes = texts.utf8(0).data();
        // The new text takes eleven bytes where "Ελένη" took ten, so it cannot simply be written
        // over the old one.
        texts.replace(1, FieldValue::text(QStringLiteral("李娜 Chen")));
        texts.append(FieldValue::text(QStringLiteral("Added")));
        texts.appendNull();
        // Row 5 is the null appended just before, so this changes a row added after the join,
        // while row 2 is a null that was read.
        texts.replace(5, FieldValue::text(QStringLiteral("Later")));
        texts.replace(2, FieldValue::text(QString()));
        QCOMPARE(texts.utf8(0).data(), firstBytes);
        const QStringList expected{"Ali", "李娜 Chen", "", "Zoe", "Added", "Later"};
        // A null is turned into an empty text, which compares equal to "" in the expected list.
        const auto textsOf = [](const ColumnStore& store) {
            QStringList values;
            for (std::size_t row = 0; row < store.size(); ++row)
                values << (store.isNull(row) ? QString() : store.text(row));
            return values;
        };
        QCOMPARE(textsOf(texts), expected);

        // Copied on, sealed and not, the rows come out the same.
        ColumnStore copy(QStringLiteral("t"), ColumnKind::Text);
        copy.appendText(u"first");
        copy.appendStore(texts);
        QCOMPARE(textsOf(copy), QStringList{"first"} + expected);
        // The six rows of texts are followed by the seven of copy, thirteen in all. Cutting to
        // seven ends just after "first", and cutting to two goes back into the rows that came from
        // texts, after which an append must land at row 2.
        ColumnStore again = ColumnStore::joined({&texts, &copy});
        QCOMPARE(textsOf(again), expected + QStringList{"first"} + expected);
        again.truncate(7);
        QCOMPARE(textsOf(again), expected + QStringList{"first"});
        again.truncate(2);
        QCOMPARE(textsOf(again), expected.mid(0, 2));
        again.append(FieldValue::text(QStringLiteral("next")));
        QCOMPARE(textsOf(again), expected.mid(0, 2) + QStringList{"next"});

        ColumnStore small(QStringLiteral("n"), ColumnKind::Integer);
        small.appendNumber(7);
        small.appendNumber(-8);
        ColumnStore numbers = ColumnStore::joined({&small});
        numbers.appendNumber(100);
        // 70,000 is too large for 16 bits, and the 5,000,000,000 that follows is too large for 32,
        // so the values stored earlier have to survive each change of width.
        numbers.replace(0, FieldValue::integer(70'000));  // widens the rows read and the tail alike
        numbers.appendNumber(5'000'000'000);
        numbers.replace(1, FieldValue::null(ColumnKind::Integer));
        QCOMPARE(numbers.size(), 4u);
        QCOMPARE(numbers.number(0), 70'000);
        QVERIFY(numbers.isNull(1));
        QCOMPARE(numbers.number(2), 100);
        QCOMPARE(numbers.number(3), 5'000'000'000);
        // Drops the one number that needed the greatest width; the 100 before it must still read
        // the same.
        numbers.truncate(3);
        QCOMPARE(numbers.number(2), 100);
        QCOMPARE(numbers.size(), 3u);
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(SnapshotTextsTest)
#include "tst_snapshottexts.moc"
