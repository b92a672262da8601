// The commands of the README and the guides in docs/ that need no display and
// no server, read out of the guides themselves and run as typed: every block
// whose fence is "```sh anywhere" runs in a private computer of its own, as a
// reader would type it in the project's top folder once the shop is set up.
// The guides' links and pictures are checked to name what exists.

#include "testdatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString SourceRoot = QStringLiteral(KELMORA_SOURCE_DIR);
const QString BuildRoot = QStringLiteral(KELMORA_BUILD_DIR);

// One block of commands that runs anywhere, where it stands in its guide.
struct GuideBlock {
    QString guide;  // relative to the project's top folder
    int line = 0;   // of the opening fence, counted from 1
    QString commands;
};

// The README and every guide below docs/.
QStringList guides()
{
    QStringList files{QStringLiteral("README.md")};
    QDirIterator it(SourceRoot + QStringLiteral("/docs"), {QStringLiteral("*.md")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList docs;
    while (it.hasNext())
        docs << QDir(SourceRoot).relativeFilePath(it.next());
    docs.sort();
    return files + docs;
}

QStringList linesOf(const QString& guide)
{
    QFile file(SourceRoot + QLatin1Char('/') + guide);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// A block opens with "```sh anywhere" (indented as a list item may be) and
// closes with the next fence of the same indentation.
QList<GuideBlock> anywhereBlocks()
{
    static const QRegularExpression opening(QStringLiteral("^(\\s*)```sh anywhere\\s*$"));
    QList<GuideBlock> blocks;
    for (const QString& guide : guides()) {
        const QStringList lines = linesOf(guide);
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch open = opening.match(lines[i]);
            if (!open.hasMatch())
                continue;
            const QString indent = open.captured(1);
            GuideBlock block{guide, i + 1, QString()};
            for (++i; i < lines.size() && lines[i].trimmed() != QLatin1String("```"); ++i)
                block.commands += (lines[i].startsWith(indent) ? lines[i].mid(indent.size()) : lines[i]) + '\n';
            blocks << block;
        }
    }
    return blocks;
}

QString output(QProcess& process)
{
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

// GitHub's anchor for a heading: lower case, punctuation dropped, blanks as
// hyphens.
QString anchorOf(const QString& heading)
{
    QString anchor;
    for (const QChar c : heading.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            anchor += c;
        else if (c == QLatin1Char(' '))
            anchor += QLatin1Char('-');
    }
    return anchor;
}

QSet<QString> anchorsOf(const QString& guide)
{
    QSet<QString> anchors;
    bool inFence = false;
    for (const QString& line : linesOf(guide)) {
        if (line.trimmed().startsWith(QLatin1String("```")))
            inFence = !inFence;
        else if (!inFence && line.startsWith(QLatin1Char('#')))
            anchors << anchorOf(QString(line).remove(QRegularExpression(QStringLiteral("^#+"))));
    }
    return anchors;
}
}  // namespace

class GuideCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void guideBlockRunsAsTyped_data();
    void guideBlockRunsAsTyped();
    void guidesShowTheirCommands_data();
    void guidesShowTheirCommands();
    void guidesLinkToWhatExists_data();
    void guidesLinkToWhatExists();

private:
    // A computer of its own: a home, ODBC files, settings and the project's
    // top folder, whose build/ is this build; the shop set up in it.
    bool preparePrivateComputer(QTemporaryDir& root, QProcessEnvironment& environment, QString& topFolder,
                                QString& failure);
};

bool GuideCommandsTest::preparePrivateComputer(QTemporaryDir& root, QProcessEnvironment& environment,
                                               QString& topFolder, QString& failure)
{
    const QString home = root.filePath(QStringLiteral("home"));
    const QString odbc = root.filePath(QStringLiteral("odbc"));
    topFolder = root.filePath(QStringLiteral("kelmora"));
    if (!QDir().mkpath(home) || !QDir().mkpath(odbc) || !QDir().mkpath(topFolder)) {
        failure = QStringLiteral("cannot make the private folders in ") + root.path();
        return false;
    }
    if (QFileInfo::exists(QStringLiteral("/etc/odbcinst.ini"))
        && !QFile::copy(QStringLiteral("/etc/odbcinst.ini"), odbc + QStringLiteral("/odbcinst.ini"))) {
        failure = QStringLiteral("cannot copy the system's ODBC driver list");
        return false;
    }
    // The project's top folder as a reader has it, but for build/, which is
    // the build these tests belong to; what a command writes there stays here.
    const QFileInfoList entries = QDir(SourceRoot).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(QLatin1String("build")))
            continue;
        QFile::link(entry.absoluteFilePath(), topFolder + QLatin1Char('/') + entry.fileName());
    }
    if (!QFile::link(BuildRoot, topFolder + QStringLiteral("/build"))) {
        failure = QStringLiteral("cannot link build/ to ") + BuildRoot;
        return false;
    }

    environment = QProcessEnvironment::systemEnvironment();
    // Nothing of this computer's display, server, shop or ODBC files.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("KELMORA_")) || name.startsWith(QLatin1String("ODBC"))
            || name.startsWith(QLatin1String("PG")) || name.startsWith(QLatin1String("XDG_"))
            || name == QLatin1String("DISPLAY") || name == QLatin1String("WAYLAND_DISPLAY")
            || name == QLatin1String("QT_QPA_PLATFORM"))
            environment.remove(name);
    }
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("ODBCSYSINI"), odbc);
    environment.insert(QStringLiteral("ODBCINSTINI"), QStringLiteral("odbcinst.ini"));
    environment.insert(QStringLiteral("ODBCINI"), home + QStringLiteral("/.odbc.ini"));
    environment.insert(QStringLiteral("KELMORA_CONFIG"), home + QStringLiteral("/.config/kelmora/kelmora.ini"));
    QString password;
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    for (int i = 0; i < 12; ++i)
        password += letters[QRandomGenerator::global()->bounded(int(letters.size()))];
    environment.insert(QStringLiteral("KELMORA_INITIAL_PASSWORD"), password);

    QProcess setup;
    setup.setProcessEnvironment(environment);
    setup.setWorkingDirectory(topFolder);
    setup.setStandardInputFile(QProcess::nullDevice());
    setup.start(QStringLiteral("build/kelmora-admin"), {QStringLiteral("setup")});
    if (!setup.waitForFinished(-1) || setup.exitStatus() != QProcess::NormalExit || setup.exitCode() != 0) {
        failure = QStringLiteral("kelmora-admin setup failed: ") + output(setup);
        return false;
    }
    return true;
}

void GuideCommandsTest::guideBlockRunsAsTyped_data()
{
    QTest::addColumn<QString>("commands");
    const QList<GuideBlock> blocks = anywhereBlocks();
    if (blocks.isEmpty())
        QTest::newRow("no block") << QString();
    for (const GuideBlock& block : blocks)
        QTest::addRow("%s:%d", qPrintable(block.guide), block.line) << block.commands;
}

// Each block as one script of bash, stopping at the first command that
// fails, with nothing to answer on its standard input.
void GuideCommandsTest::guideBlockRunsAsTyped()
{
    QFETCH(QString, commands);
    QVERIFY2(!commands.trimmed().isEmpty(), "the guides hold no block marked sh anywhere, or an empty one");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QProcessEnvironment environment;
    QString topFolder;
    QString failure;
    QVERIFY2(preparePrivateComputer(root, environment, topFolder, failure), qPrintable(failure));

    QProcess bash;
    bash.setProcessEnvironment(environment);
    bash.setWorkingDirectory(topFolder);
    bash.setStandardInputFile(QProcess::nullDevice());
    bash.start(QStringLiteral("bash"), {QStringLiteral("--noprofile"), QStringLiteral("--norc"), QStringLiteral("-e"),
                                        QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"),
                                        commands});
    QVERIFY2(bash.waitForStarted(-1), "bash does not start");
    QVERIFY(bash.waitForFinished(-1));
    const QString said = output(bash);
    QVERIFY2(bash.exitStatus() == QProcess::NormalExit && bash.exitCode() == 0,
             qPrintable(QStringLiteral("exit code %1 from\n%2\nwhich said\n%3")
                            .arg(bash.exitCode())
                            .arg(commands, said)));
}

// The commands the guides must go on showing where a reader can run them:
// taken out of a block marked sh anywhere, or the mark lost, they fail here.
void GuideCommandsTest::guidesShowTheirCommands_data()
{
    QTest::addColumn<QString>("guide");
    QTest::addColumn<QString>("command");
    const QString admin = QStringLiteral("docs/admin-guide.md");
    const QString developer = QStringLiteral("docs/developer-guide.md");
    const struct {
        const QString& guide;
        const char* command;
    } rows[] = {
        {admin, "build/kelmora-admin --help"},
        {admin, "build/kelmora-admin --version"},
        {admin, "build/kelmora --help"},
        {admin, "build/kelmora --version"},
        {admin, "build/kelmora-admin setup"},
        {admin, "build/kelmora-admin setup --shop-name 'Neat & Tidy Cleaners'"},
        {admin, "KELMORA_INITIAL_PASSWORD='Laundry9' build/kelmora-admin reset-password"},
        {admin, "odbcinst -j"},
        {admin, "cmake --install build --prefix ~/.local"},
        {admin, "build/kelmora-admin check"},
        {admin, "build/kelmora-admin widen-password --yes"},
        {admin, "build/kelmora-admin add-day-book"},
        {admin, "build/kelmora-admin upgrade"},
        {admin, "build/kelmora-admin backup ~/backups/kelmora-2025-01-31.db"},
        {admin, "build/kelmora-admin backup ~/backups/kelmora-latest.db --overwrite"},
        {admin, "build/kelmora-admin restore ~/backups/kelmora-2025-01-31.db --yes"},
        {admin, "build/kelmora-admin export customer orders.csv"},
        {admin, "build/kelmora-admin export emp > employees.csv"},
        {admin, "build/kelmora-admin export monthly_expend expenditures.csv --overwrite"},
        {admin, "build/kelmora-admin setup --dsn kelmora-demo --database ~/kelmora-demo/demo.db"},
        {admin, "build/kelmora-admin demo --orders 100000 --years 10 --seed 1"},
        {admin, "odbcinst -u -s -h -n kelmora-demo"},
        {admin, "rm -rf ~/.local/share/kelmora ~/.config/kelmora"},
        {developer, "(cd build && ctest -N)"},
        {developer, "build/bench/kelmora-bench-figures --help"},
        {developer, "./tests/tst_performancechart pageHoldsTheChartOverItsLegend"},
    };
    for (const auto& row : rows)
        QTest::addRow("%s: %s", qPrintable(row.guide), row.command) << row.guide << QString::fromUtf8(row.command);
}

void GuideCommandsTest::guidesShowTheirCommands()
{
    QFETCH(QString, guide);
    QFETCH(QString, command);
    QVERIFY2(QFileInfo::exists(SourceRoot + QLatin1Char('/') + guide), qPrintable(guide + " is missing"));
    bool shown = false;
    for (const GuideBlock& block : anywhereBlocks()) {
        if (block.guide == guide && block.commands.contains(command))
            shown = true;
    }
    QVERIFY2(shown, qPrintable(QStringLiteral("%1 no longer shows, in a block marked sh anywhere: %2")
                                   .arg(guide, command)));
}

void GuideCommandsTest::guidesLinkToWhatExists_data()
{
    QTest::addColumn<QString>("guide");
    QTest::addColumn<QString>("target");
    // [text](target) and ![text](target), outside code.
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)\\s]+)\\)"));
    for (const QString& guide : guides()) {
        bool inFence = false;
        const QStringList lines = linesOf(guide);
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].trimmed().startsWith(QLatin1String("```"))) {
                inFence = !inFence;
                continue;
            }
            if (inFence)
                continue;
            QRegularExpressionMatchIterator it = link.globalMatch(lines[i]);
            while (it.hasNext()) {
                const QString target = it.next().captured(1);
                if (target.contains(QLatin1String("://")))
                    continue;
                QTest::addRow("%s:%d %s", qPrintable(guide), i + 1, qPrintable(target)) << guide << target;
            }
        }
    }
}

// A file named by a link exists beside the guide, and a #part of it names
// one of its headings.
void GuideCommandsTest::guidesLinkToWhatExists()
{
    QFETCH(QString, guide);
    QFETCH(QString, target);
    const qsizetype hash = target.indexOf(QLatin1Char('#'));
    const QString path = hash < 0 ? target : target.left(hash);
    const QString anchor = hash < 0 ? QString() : target.mid(hash + 1);
    const QString folder = QFileInfo(SourceRoot + QLatin1Char('/') + guide).absolutePath();
    const QString file = path.isEmpty() ? SourceRoot + QLatin1Char('/') + guide
                                        : QDir::cleanPath(folder + QLatin1Char('/') + path);
    QVERIFY2(QFileInfo::exists(file), qPrintable(QStringLiteral("%1 links to %2, which does not exist").arg(guide, target)));
    if (!anchor.isEmpty()) {
        const QString linked = QDir(SourceRoot).relativeFilePath(file);
        QVERIFY2(anchorsOf(linked).contains(anchor),
                 qPrintable(QStringLiteral("%1 links to %2, whose heading is not there").arg(guide, target)));
    }
}

KELMORA_TEST_MAIN_CORE(GuideCommandsTest)

#include "tst_guidecommands.moc"
