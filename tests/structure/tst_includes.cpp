// The project's rooms and the one direction their includes go, read from the
// sources themselves: every folder of sources is a room of the table, a file
// includes only its own room and the rooms below it, however the include is
// written, no files include each other round a circle, and the CMake lists
// link each room to the rooms it includes and to no other.
//
// The checks take a source folder, so that the same checks run on the
// program's sources and on small trees planted in a temporary folder, each
// with one mistake the checks must name.
//
// What counts as a source: every *.h and *.cpp below the source folder, except
// in the build folders (build*), tests/, hidden folders and fuzz corpora
// (folders named corpus, which hold inputs). The tests are no room of the
// table: they may include any room.

#include "testrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
// Fixed when the test is compiled, by a definition holding the source folder's path. Only the
// checks on the program's own sources read it; the planted trees give their temporary folder
// instead.
const QString SourceRoot = QStringLiteral(KELMORA_SOURCE_DIR);

using RoomTable = QHash<QString, QStringList>;

// Each room and the rooms it may include; a room always includes itself.
const RoomTable& allowedRooms()
{
    // The lists build on each other: data is part of widgetFree, that of screens, that of
    // subsystem, and that of orderScreens. A room added to data is thereby opened to every row
    // built from any of them. The shop list stands apart and is added whole to admin and bench
    // alone.
    static const QStringList data{"data/values", "data/engine", "data/snapshot", "data/shop", "data/password"};
    static const QStringList shop{"data/shop/setup", "data/shop/check", "data/shop/backup", "data/shop/copy", "data/shop/export", "data/shop/demo"};
    static const QStringList widgetFree = data + QStringList{"reports/query", "performance/figures"};
    static const QStringList screens = widgetFree + QStringList{"screens/kit", "screens"};
    static const QStringList subsystem = screens + QStringList{"reports"};
    static const QStringList orderScreens = subsystem + QStringList{"orders/records"};
    // A row counts only what it names; nothing is inherited through an allowed room.
    // data/shop/setup may include data/shop, and data/shop may include data/snapshot, yet
    // data/shop/setup may not include data/snapshot. A row whose folder holds no sources is itself
    // a finding.
    static const RoomTable rooms{
        {"data/values", {}},
        {"data/engine", {"data/values"}},
        {"data/snapshot", {"data/values", "data/engine"}},
        {"data/shop", {"data/values", "data/engine", "data/snapshot"}},
        {"data/password", {"data/values", "data/engine", "data/snapshot"}},
        {"data/shop/setup", {"data/values", "data/engine", "data/shop", "data/password"}},
        {"data/shop/check", {"data/values", "data/engine", "data/snapshot", "data/shop", "data/password"}},
        {"data/shop/backup", {"data/values", "data/engine", "data/shop", "data/shop/check"}},
        {"data/shop/copy", {"data/values", "data/engine", "data/shop"}},
        {"data/shop/export", {"data/values", "data/engine", "data/snapshot"}},
        {"data/shop/demo", {"data/values", "data/engine", "data/shop"}},
        {"reports/query", {"data/values", "data/engine", "data/snapshot"}},
        {"performance/figures", {"data/values", "data/engine", "data/snapshot"}},
        {"orders/records", {"data/values", "data/engine", "data/snapshot", "reports/query"}},
        {"screens/kit", {}},
        {"screens", widgetFree + QStringList{"screens/kit"}},
        {"reports", screens},
        {"orders", orderScreens},
        {"employees", subsystem},
        {"expenditures", subsystem},
        {"performance", subsystem},
        {"daybook", orderScreens},
        {"pricelist", orderScreens},
        {"app", orderScreens + QStringList{"orders", "employees", "expenditures", "performance", "daybook", "pricelist"}},
        {"admin", widgetFree + shop + QStringList{"orders/records"}},
        {"bench", widgetFree + shop + QStringList{"orders/records"}},
        {"bench/reports", subsystem + QStringList{"bench", "orders/records"}},
        // The fuzz targets read with the widget-free rooms, the report
        // files' and selection formulas' readers of reports/ and the CSV
        // fields of data/shop/export.
        {"fuzz", widgetFree + QStringList{"reports", "data/shop/export"}},
    };
    return rooms;
}

// A folder below the source root whose files are no sources of a room.
bool skipped(const QString& relativeFolder)
{
    // The last part of the path is tested, so a hidden or corpus folder is passed over at any
    // depth, as fuzz/corpus is.
    const QString name = relativeFolder.section(QLatin1Char('/'), -1);
    if (name.startsWith(QLatin1Char('.')) || name == QLatin1String("corpus"))
        return true;
    // Only a folder directly below the root is judged here: tests and build-debug are passed over,
    // while orders/tests would be walked and would have to be a room.
    return !relativeFolder.contains(QLatin1Char('/'))
           && (relativeFolder.startsWith(QLatin1String("build")) || relativeFolder == QLatin1String("tests"));
}

// Every file below root whose name matches one of the patterns, relative to
// root, outside the skipped folders.
QStringList filesBelow(const QString& root, const QStringList& patterns, const QString& folder = {})
{
    // Walks the folder's own files first and then its subfolders, both sorted by name, so the
    // result has the same order on every machine. The paths grow from the root: folder data/engine
    // and name connection.h give data/engine/connection.h.
    const QDir dir(folder.isEmpty() ? root : root + QLatin1Char('/') + folder);
    QStringList found;
    for (const QString& name : dir.entryList(patterns, QDir::Files, QDir::Name))
        found << (folder.isEmpty() ? name : folder + QLatin1Char('/') + name);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        const QString relative = folder.isEmpty() ? sub : folder + QLatin1Char('/') + sub;
        // A skipped folder is not entered at all, so whatever lies below it is left out too.
        if (!skipped(relative))
            found << filesBelow(root, patterns, relative);
    }
    return found;
}

// Gives data/engine for data/engine/connection.h, and a null string for a file directly in the
// root.
QString folderOf(const QString& path)
{
    return path.contains(QLatin1Char('/')) ? path.section(QLatin1Char('/'), 0, -2) : QString();
}

// An include as it is written in the file, upward steps and all; SourceTree::resolve turns it into
// project files.
struct Include {
    QString name;
    bool angle = false;  // <name> rather than "name"
};

// What the checks keep of one file, filled once by SourceTree's constructor.
struct SourceFile {
    QString room;  // its folder
    // Cut at the first dot, so orders/frmcustomer.h and orders/frmcustomer.cpp are both
    // orders/frmcustomer. circleOfUnits relies on this to leave out a source including its own
    // header.
    QString unit;  // the path without its extension: a header and its source are one unit
    QList<Include> includes;
};

// The sources below a root, each by its path relative to the root.
struct SourceTree {
    QString root;
    // A sorted map, so that the checks walking it report in the order of the paths. The planted
    // rows compare their findings in order and depend on that.
    QMap<QString, SourceFile> files;
    QStringList folders;  // the folders holding sources, each a room on the include path

    // Reads every source once and keeps its room, unit and includes; the checks work on these and
    // do not open the sources again.
    explicit SourceTree(const QString& sourceRoot) : root(sourceRoot)
    {
        // Works line by line on the text, without a preprocessor: an include under an #if that is
        // switched off counts as well, while one behind // does not, since only spaces may stand
        // before the #. The first capture is the opening sign, the second the name.
        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^\">]+)[\">]"),
                                                QRegularExpression::MultilineOption);
        for (const QString& path : filesBelow(root, {"*.h", "*.cpp"})) {
            QFile file(root + QLatin1Char('/') + path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            SourceFile source{folderOf(path), path.section(QLatin1Char('.'), 0, 0), {}};
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = include.globalMatch(text); match.hasNext();) {
                const QRegularExpressionMatch found = match.next();
                source.includes << Include{found.captured(2), found.captured(1) == QLatin1String("<")};
            }
            files.insert(path, source);
            if (!folders.contains(source.room))
                folders << source.room;
        }
    }

    // The project files an include may name, as the compiler looks for it: a
    // quoted name beside the including file first, then, quoted or angled,
    // below each room, since every room is on the include path. A name that
    // is no project file (<QString>, <unistd.h>, a generated header) gives
    // none.
    QStringList resolve(const QString& from, const Include& include) const
    {
        // cleanPath folds the upward steps before the look-up: daybook/records with
        // ../../orders/garmentcatalogue.h becomes orders/garmentcatalogue.h. A path leading out of
        // the root matches no key and gives a null string.
        const auto projectFile = [this](const QString& folder, const QString& name) {
            const QString path = QDir::cleanPath(folder.isEmpty() ? name : folder + QLatin1Char('/') + name);
            return files.contains(path) ? path : QString();
        };
        // A file found beside the including one ends the search, so the same name in another room
        // does not count for this include.
        if (!include.angle) {
            if (const QString beside = projectFile(folderOf(from), include.name); !beside.isEmpty())
                return {beside};
        }
        // Every match is kept, not just the first, because a name held by two rooms could mean
        // either. The same file can also be reached from several folders:
        // ../orders/garmentcatalogue.h leads to it from app as well as from orders, and is listed
        // once.
        QStringList found;
        for (const QString& folder : folders) {
            const QString path = projectFile(folder, include.name);
            if (!path.isEmpty() && !found.contains(path))
                found << path;
        }
        return found;
    }
};

// Compares the tree and the table both ways: a folder of sources without a row, and a row whose
// folder holds no sources. A stale row would otherwise go on allowing includes for a room that is
// gone.
QStringList foldersOutsideTheTable(const SourceTree& tree, const RoomTable& rooms)
{
    QStringList wrong;
    for (const QString& folder : tree.folders) {
        if (!rooms.contains(folder))
            wrong << (folder.isEmpty() ? QStringLiteral("the source root") : folder)
                         + QStringLiteral(" holds sources and is no room of the table");
    }
    // The table is a hash, whose keys come in no fixed order; sorting them keeps the findings in a
    // steady one.
    QStringList names = rooms.keys();
    names.sort();
    for (const QString& room : names) {
        if (!tree.folders.contains(room))
            wrong << room + QStringLiteral(" is a room of the table and holds no sources");
    }
    return wrong;
}

// Every room is on the include path, so a name held twice could bring in either file. Folders are
// ignored in the comparison. Each later file is reported against the first of its name, so three
// files of one name give two findings.
QStringList sharedFileNames(const SourceTree& tree)
{
    QStringList wrong;
    QHash<QString, QString> seen;
    for (const QString& path : tree.files.keys()) {
        const QString name = path.section(QLatin1Char('/'), -1);
        if (seen.contains(name))
            wrong << seen.value(name) + QStringLiteral(" and ") + path + QStringLiteral(" share a file name");
        else
            seen.insert(name, path);
    }
    return wrong;
}

// A room of no table entry may include nothing but itself.
QStringList includesOutsideTheRooms(const SourceTree& tree, const RoomTable& rooms)
{
    QStringList wrong;
    for (const auto& [path, source] : tree.files.asKeyValueRange()) {
        const QStringList allowed = rooms.value(source.room);
        for (const Include& include : source.includes) {
            // An include that could mean several files is checked against each of them, and one
            // that names no project file gives no finding.
            for (const QString& target : tree.resolve(path, include)) {
                const QString room = tree.files[target].room;
                if (room != source.room && !allowed.contains(room))
                    wrong << QStringLiteral("%1 includes %2, which %3 may not include").arg(path, target, source.room);
            }
        }
    }
    return wrong;
}

// The first circle of units in the order of their paths, empty when none.
QString circleOfUnits(const SourceTree& tree)
{
    // For each unit, the other units that its header or its source includes. Since both halves
    // count as one, a.cpp including b.h while b.cpp includes a.h is a circle here, though a
    // compiler would accept it. A unit's use of itself is dropped, or every source with a header
    // would be one.
    QMap<QString, QStringList> uses;
    for (const auto& [path, source] : tree.files.asKeyValueRange()) {
        for (const Include& include : source.includes) {
            for (const QString& target : tree.resolve(path, include)) {
                const QString unit = tree.files[target].unit;
                if (unit != source.unit && !uses[source.unit].contains(unit))
                    uses[source.unit] << unit;
            }
        }
    }
    // With the neighbours sorted, the circle reported does not depend on the order in which a file
    // writes its includes.
    for (QStringList& next : uses)
        next.sort();
    // Depth-first search; a unit met again while still open closes a circle.
    enum class Mark { Open, Done };
    // A unit without a mark has not been visited. Open means it lies on the path now being walked,
    // Done that everything it leads to has been walked.
    QHash<QString, Mark> marks;
    QStringList path;
    QString circle;
    // Held in a std::function because the lambda calls itself. The path, the marks and the circle
    // are shared by all levels of the walk.
    std::function<void(const QString&)> visit = [&](const QString& unit) {
        marks.insert(unit, Mark::Open);
        path << unit;
        // value() gives an empty list for a unit that includes nothing, and adds no entry to the
        // map being walked.
        for (const QString& next : uses.value(unit)) {
            // Once a circle is found the walk only unwinds. The path may then be left as it
            // stands, since no further unit is started.
            if (!circle.isEmpty())
                return;
            // A unit already Done leads to no circle and is passed over. For an Open one the path
            // is cut at its first place there: from app/main, orders/frmcustomer,
            // daybook/records/daybook, data/engine/connection and back to daybook, only daybook ->
            // connection -> daybook is reported, without the units leading up to it.
            if (!marks.contains(next))
                visit(next);
            else if (marks[next] == Mark::Open)
                circle = (path.mid(path.indexOf(next)) << next).join(QStringLiteral(" -> "));
        }
        path.removeLast();
        marks.insert(unit, Mark::Done);
    };
    // One start does not reach every unit, so the walk begins again from each one still unmarked,
    // until a circle is found.
    for (const QString& unit : uses.keys()) {
        if (!marks.contains(unit) && circle.isEmpty())
            visit(unit);
    }
    return circle;
}

// The folders where the compiler finds the system's and Qt's headers.
QStringList systemHeaderFolders()
{
    // Built from what is installed where the test runs; a folder that is not there adds no
    // finding. The header folders named after a platform, such as x86_64-linux-gnu, and those of
    // the single Qt modules are searched as folders of their own.
    QStringList folders{QStringLiteral("/usr/include"), QStringLiteral("/usr/local/include")};
    for (const QString& multiarch : QDir(QStringLiteral("/usr/include")).entryList({"*-linux-gnu"}, QDir::Dirs))
        folders << QStringLiteral("/usr/include/") + multiarch;
    const QString qt = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    folders << qt;
    for (const QString& module : QDir(qt).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        folders << qt + QLatin1Char('/') + module;
    return folders;
}

// Every room is on the include path before the system's folders, so a
// project header named like a system header would stand in for it.
QStringList headersNamedLikeSystemHeaders(const SourceTree& tree, const QStringList& systemFolders)
{
    QStringList wrong;
    for (const QString& path : tree.files.keys()) {
        if (!path.endsWith(QLatin1String(".h")))
            continue;
        // Only the last part of the path is compared, because that is how a room's header is
        // included: data/values/unistd.h would answer #include <unistd.h>.
        const QString name = path.section(QLatin1Char('/'), -1);
        for (const QString& folder : systemFolders) {
            if (QFileInfo::exists(folder + QLatin1Char('/') + name)) {
                wrong << path + QStringLiteral(" has the name of the system header ") + folder + QLatin1Char('/')
                             + name;
                // One finding a header is enough, even where several system folders hold the name.
                break;
            }
        }
    }
    return wrong;
}

// One command of a CMake list, its arguments unquoted; parentheses inside
// the arguments (an if's condition) are dropped.
struct CMakeCommand {
    // Kept as written; readTargets lowers it before comparing.
    QString name;
    // In the order written, nested ones in the same flat list, with variables such as ${NAME} left
    // unexpanded.
    QStringList arguments;
};

// Reads the text one character at a time, with i as the only position. Each branch moves i
// forward, which is what ends the loops, and each look at text[i] comes after a check against the
// end. A text that stops inside a command still gives that command with the arguments read so far.
QList<CMakeCommand> readCMakeCommands(const QString& text)
{
    QList<CMakeCommand> commands;
    qsizetype i = 0;
    const qsizetype end = text.size();
    // Stops at the line break and leaves it to the calling loop. It serves both between commands
    // and between arguments.
    const auto skipComment = [&] {
        while (i < end && text[i] != QLatin1Char('\n'))
            ++i;
    };
    while (i < end) {
        const QChar c = text[i];
        if (c == QLatin1Char('#')) {
            skipComment();
            continue;
        }
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_'))) {
            ++i;
            continue;
        }
        CMakeCommand command;
        while (i < end && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('_')))
            command.name += text[i++];
        while (i < end && text[i].isSpace())
            ++i;
        // A word that no parenthesis follows is no command. The position is already behind it, so
        // the loop goes on with what comes next.
        if (i >= end || text[i] != QLatin1Char('('))
            continue;
        ++i;
        // Counts the open parentheses, so that the command ends at its own closing one: if(NOT (A
        // AND B)) gives NOT, A, AND and B.
        int depth = 1;
        while (i < end && depth > 0) {
            const QChar a = text[i];
            if (a.isSpace()) {
                ++i;
            } else if (a == QLatin1Char('#')) {
                skipComment();
            } else if (a == QLatin1Char('(')) {
                ++depth;
                ++i;
            } else if (a == QLatin1Char(')')) {
                --depth;
                ++i;
            } else if (a == QLatin1Char('"')) {
                // Inside quotes, spaces, # and parentheses are plain text and leave the depth
                // alone. A backslash is dropped and the character after it taken as it is, so an
                // escaped quote does not end the argument. The planted install(CODE ...) line
                // needs this: the parentheses in its string do not balance.
                QString argument;
                for (++i; i < end && text[i] != QLatin1Char('"'); ++i) {
                    if (text[i] == QLatin1Char('\\') && i + 1 < end)
                        ++i;
                    argument += text[i];
                }
                ++i;
                command.arguments << argument;
            } else {
                // An unquoted argument runs to the next space, parenthesis or quote. A # inside it
                // stays part of it; only one at the start of an argument opens a comment.
                QString argument;
                while (i < end && !text[i].isSpace() && text[i] != QLatin1Char('(') && text[i] != QLatin1Char(')')
                       && text[i] != QLatin1Char('"')) {
                    if (text[i] == QLatin1Char('\\') && i + 1 < end)
                        ++i;
                    argument += text[i++];
                }
                command.arguments << argument;
            }
        }
        commands << command;
    }
    return commands;
}

// A target the CMake lists make, as far as the rooms go.
struct Target {
    QString listFile;  // the CMake list that makes it, relative to the root
    QString room;      // the folder of its first source; empty for an interface aggregate
    QStringList sources;  // the project files it compiles
    QStringList publicLinks;   // linked, and passed on to what links it
    QStringList privateLinks;  // linked for itself only
};

using Targets = QMap<QString, Target>;

// The targets of every CMake list below the root: kelmora_library(),
// add_library(), add_executable(), the fuzz targets' kelmora_fuzz_target(),
// with their target_sources() and target_link_libraries(). Sources named
// through a file(GLOB) variable are expanded; other variables are left out.
Targets readTargets(const SourceTree& tree)
{
    // Every list below the root is read, whether or not an add_subdirectory names it. Links are
    // kept as names and looked up only by the checks, so the root's list may link kelmora_orders
    // although orders/CMakeLists.txt is read after it. Sources or links added to a target do count
    // only once that target has been made.
    Targets targets;
    for (const QString& listFile : filesBelow(tree.root, {"CMakeLists.txt"})) {
        QFile file(tree.root + QLatin1Char('/') + listFile);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString folder = folderOf(listFile);
        const QString folderPath = folder.isEmpty() ? tree.root : tree.root + QLatin1Char('/') + folder;
        // Begun anew for each list, so a globbed variable is known only in the list that globs it.
        QHash<QString, QStringList> globs;
        // The project files an argument names, a variable of globbed files
        // included; none for a variable the list does not glob.
        const auto sourcesOf = [&](const QString& argument) -> QStringList {
            // Matches only an argument that is nothing but one variable. One that no file(GLOB)
            // has filled gives an empty list.
            static const QRegularExpression variable(QStringLiteral("^\\$\\{(\\w+)\\}$"));
            if (const QRegularExpressionMatch match = variable.match(argument); match.hasMatch())
                return globs.value(match.captured(1));
            // The two folder variables are replaced by real paths first. If another variable is
            // left in the path, the file cannot be known and the argument names none.
            QString path = argument;
            path.replace(QLatin1String("${CMAKE_SOURCE_DIR}"), tree.root)
                .replace(QLatin1String("${CMAKE_CURRENT_SOURCE_DIR}"), folderPath);
            if (path.contains(QLatin1String("${")))
                return {};
            // A relative name counts from the folder of the list, as in CMake, and is then turned
            // into a path from the root, the form of the tree's keys: main.cpp in
            // app/CMakeLists.txt becomes app/main.cpp.
            if (QDir::isRelativePath(path))
                path = folderPath + QLatin1Char('/') + path;
            const QString relative = QDir(tree.root).relativeFilePath(QDir::cleanPath(path));
            // Only files of the tree count. A generated file gives nothing, and neither does a
            // keyword such as PRIVATE that is passed in as though it were a file.
            if (!relative.contains(QLatin1Char('*')))
                return tree.files.contains(relative) ? QStringList{relative} : QStringList{};
            // The star is expanded in the last part of the path only, within that one folder, and
            // the matches are held against the tree again.
            QStringList matched;
            const QString within = folderOf(relative);
            const QString pattern = relative.section(QLatin1Char('/'), -1);
            for (const QString& name : QDir(tree.root + QLatin1Char('/') + within).entryList({pattern}, QDir::Files)) {
                const QString found = within.isEmpty() ? name : within + QLatin1Char('/') + name;
                if (tree.files.contains(found))
                    matched << found;
            }
            return matched;
        };
        // Files a target under its name and settles its room. A null room asks for the room of the
        // first source, so kelmora with app/main.cpp belongs to app, while kelmora_data without
        // sources gets an empty room and is treated as an aggregate. Looking up the first source
        // cannot miss, as sourcesOf returns files of the tree only.
        const auto define = [&](const QString& name, const QStringList& sources, const QString& room) {
            Target& target = targets[name];
            target.listFile = listFile;
            target.sources = sources;
            // A kelmora_library is its folder's room even without a source.
            target.room = !room.isNull() ? room : sources.isEmpty() ? QString() : tree.files[sources.first()].room;
        };
        for (const CMakeCommand& command : readCMakeCommands(QString::fromUtf8(file.readAll()))) {
            const QStringList& args = command.arguments;
            // The branches below read args[0] without asking, so a command without arguments has
            // to be dropped here.
            if (args.isEmpty())
                continue;
            // CMake takes command names in any case, so Add_Library must match as well; the
            // arguments keep theirs.
            const QString name = command.name.toLower();
            if (name == QLatin1String("file") && args.size() > 2 && args[0] == QLatin1String("GLOB")) {
                QStringList& found = globs[args[1]];
                for (const QString& pattern : args.mid(2))
                    found << sourcesOf(pattern);
            } else if (name == QLatin1String("kelmora_library")) {
                // The folder's sources but main.cpp; without a source it is an
                // interface library that passes its LIBS on.
                QStringList sources;
                // Says whether the folder has a .cpp to compile. Headers alone leave an interface
                // library, for which the PRIVATE_LIBS are not recorded.
                bool compiled = false;
                for (const QString& path : tree.files.keys()) {
                    if (tree.files[path].room == folder && !path.endsWith(QLatin1String("/main.cpp"))) {
                        sources << path;
                        compiled = compiled || path.endsWith(QLatin1String(".cpp"));
                    }
                }
                define(args[0], sources, folder);
                // Null until a keyword says where the names go, so arguments ahead of LIBS are
                // dropped. For kelmora_engine in the planted tree, kelmora_values and Qt6::Sql
                // become public links, ODBC::ODBC and ${CMAKE_DL_LIBS} private ones.
                QStringList* links = nullptr;
                for (const QString& arg : args.mid(1)) {
                    if (arg == QLatin1String("LIBS"))
                        links = &targets[args[0]].publicLinks;
                    else if (arg == QLatin1String("PRIVATE_LIBS"))
                        links = compiled ? &targets[args[0]].privateLinks : nullptr;
                    else if (links)
                        *links << arg;
                }
            } else if (name == QLatin1String("add_library") || name == QLatin1String("add_executable")) {
                static const QStringList kinds{"STATIC", "SHARED", "OBJECT", "MODULE", "WIN32", "EXCLUDE_FROM_ALL"};
                // An imported library is built elsewhere and an alias is a second name, so neither
                // compiles sources of the rooms.
                if (args.contains(QLatin1String("IMPORTED")) || args.contains(QLatin1String("ALIAS")))
                    continue;
                QStringList sources;
                for (const QString& arg : args.mid(1)) {
                    if (!kinds.contains(arg) && arg != QLatin1String("INTERFACE"))
                        sources << sourcesOf(arg);
                }
                // The null string leaves the room to the first source; an empty but non-null one
                // would be taken as the room itself.
                define(args[0], sources, QString());
            } else if (name == QLatin1String("kelmora_fuzz_target")) {
                // The target's name gives its source: fuzz_amount compiles fuzz_amount.cpp beside
                // the list. The arguments after the name are all private links.
                define(args[0], sourcesOf(args[0] + QStringLiteral(".cpp")), QString());
                targets[args[0]].privateLinks << args.mid(1);
            } else if (name == QLatin1String("target_sources") && targets.contains(args[0])) {
                // The scope keywords among the arguments name no file of the tree and so drop out
                // in sourcesOf.
                for (const QString& arg : args.mid(1))
                    targets[args[0]].sources << sourcesOf(arg);
            } else if (name == QLatin1String("target_link_libraries") && targets.contains(args[0])) {
                // Names before any keyword are public, as CMake's plain form passes them on. A
                // keyword holds until the next one, so a single command can fill both lists.
                QStringList* links = &targets[args[0]].publicLinks;
                for (const QString& arg : args.mid(1)) {
                    if (arg == QLatin1String("PRIVATE") || arg == QLatin1String("LINK_PRIVATE"))
                        links = &targets[args[0]].privateLinks;
                    else if (arg == QLatin1String("PUBLIC") || arg == QLatin1String("INTERFACE")
                             || arg == QLatin1String("LINK_PUBLIC"))
                        links = &targets[args[0]].publicLinks;
                    else
                        *links << arg;
                }
            }
        }
    }
    return targets;
}

// The rooms a link to a project target brings: its own, or for an interface
// aggregate the rooms of what it links. Libraries of no project target
// (Qt6::*, ODBC::ODBC, PkgConfig::*, ${...}) bring none.
QStringList roomsLinkedBy(const Targets& targets, const QString& name, QSet<QString> seen = {})
{
    // Ends the walk at outside libraries and at a target already on this branch. seen is passed by
    // value, so each branch keeps its own: aggregates linking each other in a circle stop, while
    // one reached along two branches is followed on both.
    if (!targets.contains(name) || seen.contains(name))
        return {};
    seen.insert(name);
    const Target& target = targets[name];
    // A target with a room answers for that room alone. Its own links are checked when
    // linksOutsideTheRooms comes to it.
    if (!target.room.isEmpty())
        return {target.room};
    // For the planted kelmora_core this gathers orders from kelmora_orders, then data/values and
    // data/engine from kelmora_data, itself an aggregate.
    QStringList rooms;
    for (const QString& link : target.publicLinks + target.privateLinks) {
        for (const QString& room : roomsLinkedBy(targets, link, seen)) {
            if (!rooms.contains(room))
                rooms << room;
        }
    }
    return rooms;
}

// The target's room first, then the rooms of further sources it compiles, each once. An executable
// built from files of several folders therefore has several rooms.
QStringList roomsOfSources(const SourceTree& tree, const Target& target)
{
    QStringList rooms{target.room};
    for (const QString& source : target.sources) {
        if (!rooms.contains(tree.files[source].room))
            rooms << tree.files[source].room;
    }
    return rooms;
}

// A target links, and compiles sources of, only rooms its room may include.
QStringList linksOutsideTheRooms(const SourceTree& tree, const Targets& targets, const RoomTable& rooms)
{
    QStringList wrong;
    for (const auto& [name, target] : targets.asKeyValueRange()) {
        // An aggregate has no room to judge it by; its links are judged at each target that links
        // it.
        if (target.room.isEmpty())
            continue;
        const QStringList allowed = rooms.value(target.room);
        const QString who = QStringLiteral("%1: %2 (%3)").arg(target.listFile, name, target.room);
        for (const QString& source : target.sources) {
            const QString room = tree.files[source].room;
            if (room != target.room && !allowed.contains(room))
                wrong << QStringLiteral("%1 compiles %2, which %3 may not include").arg(who, source, target.room);
        }
        // Private links are checked like public ones, since using a room without passing it on
        // still crosses the table. The finding names the link as written and the room behind it,
        // so for an aggregate the reader sees which of its rooms is at fault.
        for (const QString& link : target.publicLinks + target.privateLinks) {
            for (const QString& room : roomsLinkedBy(targets, link)) {
                if (room != target.room && !allowed.contains(room))
                    wrong << QStringLiteral("%1 links %2 (%3), which %4 may not include")
                                 .arg(who, link, room, target.room);
            }
        }
    }
    return wrong;
}

// The rooms whose headers a target finds through its links: those of its
// direct links, and of what each linked library passes on.
QSet<QString> roomsReachedBy(const SourceTree& tree, const Targets& targets, const Target& target)
{
    // Walks the links breadth first, each target once, so libraries that link each other in a
    // circle do not keep it going.
    QSet<QString> rooms;
    QSet<QString> seen;
    // The target's own private links count here, because it compiles with their headers itself;
    // further on, a library hands over its public links only.
    QStringList next = target.publicLinks + target.privateLinks;
    while (!next.isEmpty()) {
        const QString name = next.takeFirst();
        if (!targets.contains(name) || seen.contains(name))
            continue;
        seen.insert(name);
        const Target& linked = targets[name];
        if (!linked.room.isEmpty()) {
            for (const QString& room : roomsOfSources(tree, linked))
                rooms.insert(room);
        }
        next << linked.publicLinks;
        // An aggregate compiles nothing, so what it links is followed whole, as roomsLinkedBy
        // does.
        if (linked.room.isEmpty())
            next << linked.privateLinks;
    }
    return rooms;
}

// Each room a target's files include is one of its own or reached through
// its links; the headers it includes from its own rooms are its files too.
QStringList includedRoomsNotLinked(const SourceTree& tree, const Targets& targets)
{
    // The counterpart of linksOutsideTheRooms: that one finds links the table forbids, this one
    // finds includes that no link provides for.
    QStringList wrong;
    for (const auto& [name, target] : targets.asKeyValueRange()) {
        if (target.room.isEmpty())
            continue;
        const QStringList own = roomsOfSources(tree, target);
        const QSet<QString> reached = roomsReachedBy(tree, targets, target);
        // Starts with the target's sources and grows as headers of its own rooms are met, so that
        // what those headers include is checked too. Headers of other rooms are not followed.
        QStringList compiled = target.sources;
        // Keeps it to one finding for each missing room and target, naming the first file that
        // needs the room.
        QSet<QString> missing;
        // Goes by index and up to the current size, since entries are added during the loop. The
        // path is copied below for the same reason: appending may move the list's memory, and a
        // reference into it would dangle.
        for (qsizetype i = 0; i < compiled.size(); ++i) {
            const QString path = compiled[i];
            for (const Include& include : tree.files[path].includes) {
                for (const QString& included : tree.resolve(path, include)) {
                    const QString room = tree.files[included].room;
                    if (own.contains(room)) {
                        if (!compiled.contains(included))
                            compiled << included;
                    } else if (!reached.contains(room) && !missing.contains(room)) {
                        missing.insert(room);
                        wrong << QStringLiteral("%1: %2 (%3) compiles %4, which includes %5, and does not link %6")
                                     .arg(target.listFile, name, target.room, path, included, room);
                    }
                }
            }
        }
    }
    return wrong;
}

// Every source file is compiled by a target, so that no room's code is left
// out of the build unseen.
QStringList sourcesOfNoTarget(const SourceTree& tree, const Targets& targets)
{
    // The sources of all targets together; being compiled by one of them is enough. Headers are
    // not asked for. kelmora_library leaves out main.cpp, so that file has to be named by another
    // target.
    QSet<QString> compiled;
    for (const Target& target : targets)
        compiled.unite(QSet<QString>(target.sources.begin(), target.sources.end()));
    QStringList wrong;
    for (const QString& path : tree.files.keys()) {
        if (path.endsWith(QLatin1String(".cpp")) && !compiled.contains(path))
            wrong << path + QStringLiteral(" is compiled by no target of the CMake lists");
    }
    return wrong;
}

// What every check finds, one line a finding.
QStringList everyFinding(const QString& root, const RoomTable& rooms)
{
    // The tree and the targets are read once and shared by the checks.
    const SourceTree tree(root);
    const Targets targets = readTargets(tree);
    // The order of this sum is the order in which the planted rows must list their findings. A
    // check put in between moves the findings of rows that have more than one.
    QStringList found = foldersOutsideTheTable(tree, rooms) + sharedFileNames(tree)
                        + includesOutsideTheRooms(tree, rooms)
                        + headersNamedLikeSystemHeaders(tree, systemHeaderFolders())
                        + linksOutsideTheRooms(tree, targets, rooms) + includedRoomsNotLinked(tree, targets)
                        + sourcesOfNoTarget(tree, targets);
    if (const QString circle = circleOfUnits(tree); !circle.isEmpty())
        found << QStringLiteral("units include each other in a circle: ") + circle;
    return found;
}

// A small tree with the program's layout, for the planted mistakes: each
// file by its path and its text.
const QMap<QString, QString>& plantedTree()
{
    // The includes form one chain, from app/main.cpp over frmcustomer.h, daybook.h and
    // connection.h to amount.h, and as it stands the tree must give no finding. The lists try out
    // the reader with a comment after a command, an aggregate of aggregates, an aggregate that
    // links nothing, and escaped quotes. The files under tests, build and fuzz/corpus would give
    // findings if those folders were walked.
    static const QMap<QString, QString> files{
        {"CMakeLists.txt", "add_subdirectory(data) # the data layer\n"
                           "add_library(kelmora_version INTERFACE)\n"
                           "add_library(kelmora_core INTERFACE)\n"
                           "target_link_libraries(kelmora_core INTERFACE kelmora_orders kelmora_data)\n"
                           "add_executable(kelmora app/main.cpp)\n"
                           "target_link_libraries(kelmora PRIVATE kelmora_core kelmora_version)\n"
                           "install(CODE \"configure_file(\\\"a (b\\\" c)\")\n"},
        {"data/CMakeLists.txt", "add_library(kelmora_data INTERFACE)\n"
                                "target_link_libraries(kelmora_data INTERFACE kelmora_values kelmora_engine)\n"},
        {"data/values/CMakeLists.txt", "kelmora_library(kelmora_values LIBS Qt6::Core)\n"},
        {"data/values/amount.h", "#pragma once\n#include <QString>\n"},
        {"data/values/amount.cpp", "#include \"amount.h\"\n#include <cmath>\n"},
        {"data/engine/CMakeLists.txt",
         "kelmora_library(kelmora_engine LIBS kelmora_values Qt6::Sql PRIVATE_LIBS ODBC::ODBC ${CMAKE_DL_LIBS})\n"},
        {"data/engine/connection.h", "#pragma once\n#include \"amount.h\"\n#include <sql.h>\n"},
        {"data/engine/connection.cpp", "#include \"connection.h\"\n#include <unistd.h>\n"},
        {"daybook/records/CMakeLists.txt", "kelmora_library(kelmora_daybookrecords LIBS kelmora_data)\n"},
        {"daybook/records/daybook.h", "#pragma once\n#include \"connection.h\"\n"},
        {"daybook/records/daybook.cpp", "#include \"daybook.h\"\n"},
        {"orders/CMakeLists.txt", "kelmora_library(kelmora_orders LIBS kelmora_daybookrecords kelmora_data "
                                  "Qt6::Widgets)\n"},
        {"orders/frmcustomer.h", "#pragma once\n#include \"daybook.h\"\n#include <QWidget>\n"},
        {"orders/frmcustomer.cpp", "#include \"frmcustomer.h\"\n#include \"garmentcatalogue.h\"\n"},
        {"orders/garmentcatalogue.h", "#pragma once\n"},
        {"app/main.cpp", "#include \"frmcustomer.h\"\n#include <QApplication>\n"},
        // Not rooms: the tests, a build folder and a fuzz corpus.
        {"tests/tst_orders.cpp", "#include \"../orders/frmcustomer.h\"\n"},
        {"build/generated/version.h", "#include \"../../orders/frmcustomer.h\"\n"},
        {"fuzz/corpus/fuzz_amount/sample.h", "#include \"../../../orders/frmcustomer.h\"\n"},
    };
    return files;
}

// A table of its own, so that the planted rows keep their meaning when allowedRooms changes. Each
// room may include exactly the rooms listed above it, and each holds at least one source in the
// planted tree.
const RoomTable& plantedRooms()
{
    static const RoomTable rooms{
        {"data/values", {}},
        {"data/engine", {"data/values"}},
        {"daybook/records", {"data/values", "data/engine"}},
        {"orders", {"data/values", "data/engine", "daybook/records"}},
        {"app", {"data/values", "data/engine", "daybook/records", "orders"}},
    };
    return rooms;
}
}  // namespace

// The first slots run one check each on the program's own sources, reading the tree anew each
// time, and print all the findings when one fails. plantedMistakeIsFound then proves the checks
// themselves: it writes a small tree to a temporary folder, runs everyFinding on it and expects
// exactly the findings of its row.
class IncludeRooms : public QObject {
    Q_OBJECT

private slots:
    // Fails for a new folder and for an emptied one alike, so adding, moving or removing a room
    // goes together with a change to allowedRooms.
    void everySourceFolderIsARoom()
    {
        const QStringList wrong = foldersOutsideTheTable(SourceTree(SourceRoot), allowedRooms());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // Resolving an include depends on this too: a name held by two rooms would be checked against
    // both.
    void fileNamesAreUniqueAcrossRooms()
    {
        const QStringList wrong = sharedFileNames(SourceTree(SourceRoot));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    void includesGoDownTheRooms()
    {
        const QStringList wrong = includesOutsideTheRooms(SourceTree(SourceRoot), allowedRooms());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // Only the first circle is named, so once it is broken a further run may show another.
    void noUnitsIncludeEachOtherInACircle()
    {
        const QString circle = circleOfUnits(SourceTree(SourceRoot));
        QVERIFY2(circle.isEmpty(), qPrintable(circle));
    }

    // The answer depends on the headers installed on the machine, so a name that passes on one may
    // fail on another.
    void noHeaderIsNamedLikeASystemHeader()
    {
        const QStringList wrong = headersNamedLikeSystemHeaders(SourceTree(SourceRoot), systemHeaderFolders());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    void linksGoDownTheRooms()
    {
        const SourceTree tree(SourceRoot);
        const Targets targets = readTargets(tree);
        // Without targets the link check would have nothing to find and would pass. These two, a
        // library and the program, show that the CMake lists were really read.
        QVERIFY(targets.contains(QStringLiteral("kelmora_values")));
        QVERIFY(targets.contains(QStringLiteral("kelmora")));
        const QStringList wrong = linksOutsideTheRooms(tree, targets, allowedRooms());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // Rests on the links alone; whether a room may be included at all is settled by
    // includesGoDownTheRooms.
    void includedRoomsAreLinked()
    {
        const SourceTree tree(SourceRoot);
        const QStringList wrong = includedRoomsNotLinked(tree, readTargets(tree));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // A new .cpp that its CMake list does not pick up fails here, where the build itself would say
    // nothing.
    void everySourceIsCompiled()
    {
        const SourceTree tree(SourceRoot);
        const QStringList wrong = sourcesOfNoTarget(tree, readTargets(tree));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // Each row changes the planted tree (a file's new text, or none to
    // remove it) and names every finding of the checks on it.
    void plantedMistakeIsFound_data()
    {
        QTest::addColumn<QStringList>("changes");  // path, text, path, text, ...
        QTest::addColumn<QStringList>("findings");
        // The ground for all other rows: with no finding here, whatever a changed tree reports
        // comes from the change.
        QTest::newRow("the tree as planted") << QStringList{} << QStringList{};
        // Found beside the including file, as the upward steps lead from daybook/records to
        // orders. Such an include breaks two rules at once, the table's and the links', and so
        // gives two findings.
        QTest::newRow("relative upward include")
            << QStringList{"daybook/records/daybook.cpp",
                           "#include \"daybook.h\"\n#include \"../../orders/garmentcatalogue.h\"\n"}
            << QStringList{"daybook/records/daybook.cpp includes orders/garmentcatalogue.h, which daybook/records "
                           "may not include",
                           "daybook/records/CMakeLists.txt: kelmora_daybookrecords (daybook/records) compiles "
                           "daybook/records/daybook.cpp, which includes orders/garmentcatalogue.h, and does not "
                           "link orders"};
        // Beside data/engine this path would be data/orders/garmentcatalogue.h, which does not
        // exist. It is found only from another folder on the include path, such as app, one step
        // below the root.
        QTest::newRow("relative include through the include path")
            << QStringList{"data/engine/connection.cpp",
                           "#include \"connection.h\"\n#include \"../orders/garmentcatalogue.h\"\n"}
            << QStringList{"data/engine/connection.cpp includes orders/garmentcatalogue.h, which data/engine may "
                           "not include",
                           "data/engine/CMakeLists.txt: kelmora_engine (data/engine) compiles "
                           "data/engine/connection.cpp, which includes orders/garmentcatalogue.h, and does not link "
                           "orders"};
        QTest::newRow("angle-bracket include of a project file")
            << QStringList{"data/engine/connection.cpp", "#include \"connection.h\"\n#include <garmentcatalogue.h>\n"}
            << QStringList{"data/engine/connection.cpp includes orders/garmentcatalogue.h, which data/engine may "
                           "not include",
                           "data/engine/CMakeLists.txt: kelmora_engine (data/engine) compiles "
                           "data/engine/connection.cpp, which includes orders/garmentcatalogue.h, and does not link "
                           "orders"};
        // A header alone needs no target, so the missing room is the only finding.
        QTest::newRow("new top-level folder missing from the table")
            << QStringList{"labels/labelprinter.h", "#pragma once\n"}
            << QStringList{"labels holds sources and is no room of the table"};
        // A subfolder is a room of its own and inherits nothing from data/values. With no row in
        // the table it may include nothing outside itself, hence the second finding.
        QTest::newRow("subfolder with an upward include")
            << QStringList{"data/values/detail/rounding.h", "#include \"../../../orders/frmcustomer.h\"\n"}
            << QStringList{"data/values/detail holds sources and is no room of the table",
                           "data/values/detail/rounding.h includes orders/frmcustomer.h, which data/values/detail "
                           "may not include"};
        // The null text removes the file. The kelmora target is then left without a source and so
        // without a room, and the checks on links pass it over.
        QTest::newRow("room of the table without sources")
            << QStringList{"app/main.cpp", QString()}
            << QStringList{"app is a room of the table and holds no sources"};
        // orders/frmcustomer.cpp still finds its own garmentcatalogue.h beside it, so the shared
        // name is the only finding.
        QTest::newRow("two files of one name")
            << QStringList{"daybook/records/garmentcatalogue.h", "#pragma once\n"}
            << QStringList{"daybook/records/garmentcatalogue.h and orders/garmentcatalogue.h share a file name"};
        // connection.h has no amount.h beside it, so its include could mean either file. The one
        // in data/values is allowed; the one in daybook/records breaks the table and is not
        // linked.
        QTest::newRow("two files of one name, the name included from a third room")
            << QStringList{"daybook/records/amount.h", "#pragma once\n"}
            << QStringList{"data/values/amount.h and daybook/records/amount.h share a file name",
                           "data/engine/connection.h includes daybook/records/amount.h, which data/engine may not "
                           "include",
                           "data/engine/CMakeLists.txt: kelmora_engine (data/engine) compiles "
                           "data/engine/connection.h, which includes daybook/records/amount.h, and does not link "
                           "daybook/records"};
        QTest::newRow("header named like a system header")
            << QStringList{"data/values/unistd.h", "#pragma once\n"}
            << QStringList{"data/values/unistd.h has the name of the system header /usr/include/unistd.h"};
        // The walk starts at app/main and comes down through orders to daybook before it reaches
        // connection, which is why the circle is told from daybook on.
        QTest::newRow("units in a circle")
            << QStringList{"data/engine/connection.h", "#pragma once\n#include \"amount.h\"\n#include \"daybook.h\"\n"}
            << QStringList{"data/engine/connection.h includes daybook/records/daybook.h, which data/engine may not "
                           "include",
                           "data/engine/CMakeLists.txt: kelmora_engine (data/engine) compiles "
                           "data/engine/connection.h, which includes daybook/records/daybook.h, and does not link "
                           "daybook/records",
                           "units include each other in a circle: daybook/records/daybook -> data/engine/connection "
                           "-> daybook/records/daybook"};
        // No file includes anything of orders here, so the link alone must be enough for a
        // finding. The libraries now link each other in a circle, which the walks over the links
        // have to survive.
        QTest::newRow("link to a room it may not include")
            << QStringList{"data/engine/CMakeLists.txt", "kelmora_library(kelmora_engine LIBS kelmora_values "
                                                         "kelmora_orders)\n"}
            << QStringList{"data/engine/CMakeLists.txt: kelmora_engine (data/engine) links kelmora_orders (orders), "
                           "which data/engine may not include"};
        // The aggregate also brings data/values and data/engine, which daybook/records may use, so
        // only orders is named. The link is private, which must not hide it.
        QTest::newRow("link to an aggregate of rooms it may not include")
            << QStringList{"daybook/records/CMakeLists.txt",
                           "kelmora_library(kelmora_daybookrecords LIBS kelmora_data PRIVATE_LIBS kelmora_core)\n"}
            << QStringList{"daybook/records/CMakeLists.txt: kelmora_daybookrecords (daybook/records) links "
                           "kelmora_core (orders), which daybook/records may not include"};
        // The include stands in the header, which is therefore the file named. kelmora_data passes
        // on data/values and data/engine but not daybook/records.
        QTest::newRow("link list missing a room its files include")
            << QStringList{"orders/CMakeLists.txt", "kelmora_library(kelmora_orders LIBS kelmora_data Qt6::Widgets)\n"}
            << QStringList{"orders/CMakeLists.txt: kelmora_orders (orders) compiles orders/frmcustomer.h, which "
                           "includes daybook/records/daybook.h, and does not link daybook/records"};
        // kelmora_core still names kelmora_orders, which is no target any more and brings no room.
        // The program therefore loses the room it includes, and the room's source loses its
        // target.
        QTest::newRow("room without a CMake list")
            << QStringList{"orders/CMakeLists.txt", QString()}
            << QStringList{"CMakeLists.txt: kelmora (app) compiles app/main.cpp, which includes orders/frmcustomer.h, "
                           "and does not link orders",
                           "orders/frmcustomer.cpp is compiled by no target of the CMake lists"};
        // The libraries are still made by their own lists, which are read without an
        // add_subdirectory, so only the program's missing link is found.
        QTest::newRow("program linking nothing of what it includes")
            << QStringList{"CMakeLists.txt", "add_executable(kelmora app/main.cpp)\n"}
            << QStringList{"CMakeLists.txt: kelmora (app) compiles app/main.cpp, which includes orders/frmcustomer.h, "
                           "and does not link orders"};
    }

    void plantedMistakeIsFound()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, findings);
        QMap<QString, QString> files = plantedTree();
        for (qsizetype i = 0; i + 1 < changes.size(); i += 2) {
            // Null and empty differ here: a null text removes the file, an empty one would leave a
            // file without content.
            if (changes[i + 1].isNull())
                files.remove(changes[i]);
            else
                files.insert(changes[i], changes[i + 1]);
        }
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const auto& [path, text] : files.asKeyValueRange()) {
            // The folder must exist before the file can be opened for writing. A file in the root
            // has an empty folder, for which the path . stands in.
            QVERIFY(QDir(root.path()).mkpath(folderOf(path).isEmpty() ? QStringLiteral(".") : folderOf(path)));
            // Closed by its destructor at the end of each round, so all the text is on disk before
            // the checks read the tree.
            QFile file(root.filePath(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        }
        const QStringList found = everyFinding(root.path(), plantedRooms());
        // Compared whole and in order, so a finding too many fails a row just as a missing one
        // does. The message prints both lists, since a plain comparison would show only the first
        // difference.
        if (found != findings)
            QFAIL(qPrintable(QStringLiteral("found:\n") + found.join(QLatin1Char('\n'))
                             + QStringLiteral("\ninstead of:\n") + findings.join(QLatin1Char('\n'))));
    }
};

// Needs no application object: the checks only read and write files and compare text.
KELMORA_TEST_MAIN_APPLESS(IncludeRooms)
#include "tst_includes.moc"
