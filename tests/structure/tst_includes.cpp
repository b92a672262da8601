// The project's rooms and the one direction their includes go, read from the
// sources themselves: a file includes only its own room and the rooms below
// it, and no files include each other round a circle.

#include "testrun.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

namespace {
const QString SourceRoot = QStringLiteral(KELMORA_SOURCE_DIR);

// Each room and the rooms it may include; a room always includes itself.
const QHash<QString, QStringList>& allowedRooms()
{
    static const QStringList data{"data/values", "data/engine", "data/snapshot", "data/shop"};
    static const QStringList widgetFree = data + QStringList{"reports/query", "performance/figures", "daybook/records",
                                                             "pricelist/records"};
    static const QStringList screens = widgetFree + QStringList{"screens/kit", "screens"};
    static const QStringList subsystem = screens + QStringList{"reports"};
    static const QHash<QString, QStringList> rooms{
        {"data/values", {}},
        {"data/engine", {"data/values"}},
        {"data/snapshot", {"data/values", "data/engine"}},
        {"data/shop", {"data/values", "data/engine", "data/snapshot"}},
        {"reports/query", {"data/values", "data/engine", "data/snapshot"}},
        {"performance/figures", {"data/values", "data/engine", "data/snapshot"}},
        {"daybook/records", {"data/values", "data/engine", "data/snapshot"}},
        {"pricelist/records", {"data/values", "data/engine", "data/snapshot"}},
        {"screens/kit", {}},
        {"screens", widgetFree + QStringList{"screens/kit"}},
        {"reports", screens},
        {"orders", subsystem},
        {"employees", subsystem},
        {"expenditures", subsystem},
        {"performance", subsystem},
        {"daybook", subsystem + QStringList{"orders"}},
        {"pricelist", subsystem + QStringList{"orders"}},
        {"app", subsystem + QStringList{"orders", "employees", "expenditures", "performance", "daybook", "pricelist"}},
        {"admin", widgetFree},
        {"bench", widgetFree},
        {"bench/reports", subsystem + QStringList{"bench"}},
        // The fuzz targets read with the widget-free rooms and the report
        // files' and selection formulas' readers of reports/.
        {"fuzz", widgetFree + QStringList{"reports"}},
    };
    return rooms;
}

struct SourceFile {
    QString room;
    QString unit;  // the path without its extension: a header and its source are one unit
    QStringList includes;
};

QHash<QString, SourceFile> readSources()
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QHash<QString, SourceFile> files;
    for (const QString& room : allowedRooms().keys()) {
        QDir folder(SourceRoot + QLatin1Char('/') + room);
        for (const QString& name : folder.entryList({"*.h", "*.cpp"}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            SourceFile source{room, room + QLatin1Char('/') + name.section(QLatin1Char('.'), 0, 0), {}};
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = include.globalMatch(text); match.hasNext();)
                source.includes << match.next().captured(1);
            files.insert(room + QLatin1Char('/') + name, source);
        }
    }
    return files;
}

// The project file an include names: by its file name, since every room is
// on the include path.
QHash<QString, QString> filesByName(const QHash<QString, SourceFile>& files)
{
    QHash<QString, QString> byName;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        byName.insert(it.key().section(QLatin1Char('/'), -1), it.key());
    return byName;
}
}  // namespace

class IncludeRooms : public QObject {
    Q_OBJECT

private slots:
    void fileNamesAreUniqueAcrossRooms()
    {
        QHash<QString, QString> seen;
        for (const auto& [path, source] : readSources().asKeyValueRange()) {
            const QString name = path.section(QLatin1Char('/'), -1);
            QVERIFY2(!seen.contains(name), qPrintable(path + QStringLiteral(" and ") + seen.value(name)));
            seen.insert(name, path);
        }
    }

    void includesGoDownTheRooms()
    {
        const QHash<QString, SourceFile> files = readSources();
        const QHash<QString, QString> byName = filesByName(files);
        QStringList wrong;
        for (const auto& [path, source] : files.asKeyValueRange()) {
            const QStringList& allowed = allowedRooms()[source.room];
            for (const QString& included : source.includes) {
                const QString target = byName.value(included);
                if (target.isEmpty())
                    continue;  // generated or outside the rooms
                const QString room = files[target].room;
                if (room != source.room && !allowed.contains(room))
                    wrong << path + QStringLiteral(" includes ") + target;
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    void noUnitsIncludeEachOtherInACircle()
    {
        const QHash<QString, SourceFile> files = readSources();
        const QHash<QString, QString> byName = filesByName(files);
        QHash<QString, QSet<QString>> uses;
        for (const SourceFile& source : files) {
            for (const QString& included : source.includes) {
                const QString target = byName.value(included);
                if (!target.isEmpty() && files[target].unit != source.unit)
                    uses[source.unit].insert(files[target].unit);
            }
        }
        // Depth-first search; a unit met again while still open closes a circle.
        enum class Mark { Open, Done };
        QHash<QString, Mark> marks;
        QStringList path;
        QString circle;
        std::function<void(const QString&)> visit = [&](const QString& unit) {
            marks.insert(unit, Mark::Open);
            path << unit;
            for (const QString& next : uses.value(unit)) {
                if (!circle.isEmpty())
                    return;
                if (!marks.contains(next))
                    visit(next);
                else if (marks[next] == Mark::Open)
                    circle = (path.mid(path.indexOf(next)) << next).join(QStringLiteral(" -> "));
            }
            path.removeLast();
            marks.insert(unit, Mark::Done);
        };
        for (const QString& unit : uses.keys()) {
            if (!marks.contains(unit) && circle.isEmpty())
                visit(unit);
        }
        QVERIFY2(circle.isEmpty(), qPrintable(circle));
    }
};

KELMORA_TEST_MAIN_APPLESS(IncludeRooms)
#include "tst_includes.moc"
