/*
 * Runs a private cupsd for tests and reads back what was printed through it. start() checks the
 * machine, lays out a temporary folder, launches the server and points CUPS_SERVER at its socket;
 * lpadmin and lpstat inherit that variable, so start() must succeed before a queue is added or
 * polled. addPdfQueue() ties a queue to a settings file and an output folder by one shared name,
 * and printedFiles() polls that folder. The destructor stops the server, deletes the settings
 * files and restores the variable.
 */
#include "testprintserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
constexpr const char* CupsPdfSettings = "/etc/cups";
constexpr const char* CupsPdfBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* CupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// The folder must already exist. A short write counts as failure, and the file is closed on
// return, so a process started afterwards can read it.
bool writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}
}  // namespace

TestPrintServer::TestPrintServer() : m_savedServer(qgetenv("CUPS_SERVER")) {}

TestPrintServer::~TestPrintServer()
{
    // Null when start() gave up before creating the process. The server goes first, so that it no
    // longer uses the settings files removed below or the temporary folder, which is deleted with
    // the members.
    if (m_cupsd) {
        m_cupsd->terminate();
        if (!m_cupsd->waitForFinished(10000)) {
            m_cupsd->kill();
            m_cupsd->waitForFinished(5000);
        }
    }
    for (const QString& path : std::as_const(m_queueSettings))
        QFile::remove(path);
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing, so both states come back as they were.
    if (m_savedServer.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", m_savedServer);
}

QString TestPrintServer::start()
{
    // The sbin folders are named because they are often missing from an ordinary user's PATH.
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
    if (cupsd.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty())
        return QStringLiteral("CUPS (cupsd, lpadmin) is not installed");
    if (!QFileInfo::exists(QLatin1String(CupsPdfBackend)) || !QFileInfo::exists(QLatin1String(CupsPdfPpd)))
        return QStringLiteral("CUPS-PDF (printer-driver-cups-pdf) is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        return QStringLiteral("pdfinfo (poppler-utils) is not installed");
    if (geteuid() != 0)
        return QStringLiteral("CUPS-PDF's backend runs only for a print server started as root");
    if (!m_folder.isValid())
        return QStringLiteral("no temporary folder");
    // The filters run as CUPS's own user, which must reach the spool and
    // the folder for temporary files.
    const QDir root(m_folder.path());
    // Mode 0711: others may pass through to a path they know but not list the folder.
    // QTemporaryDir makes it for its owner alone.
    QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    for (const char* folder : {"etc", "spool", "cache", "state", "log", "tmp", "out"})
        root.mkpath(QLatin1String(folder));
    // Qt's permission flags are hexadecimal, one digit each for owner, user, group and other, so
    // 0x7777 is read, write and execute for all; it is not an octal mode.
    QFile::setPermissions(root.filePath(QStringLiteral("tmp")), QFileDevice::Permissions(0x7777));
    const QString socket = root.filePath(QStringLiteral("cups.sock"));
    const QString config = root.filePath(QStringLiteral("etc/cupsd.conf"));
    const QString files = root.filePath(QStringLiteral("etc/cups-files.conf"));
    if (!writeFile(config, QStringLiteral("Listen %1\nLogLevel debug\nBrowsing Off\nWebInterface No\n"
                                          "Printcap %2\nDefaultAuthType None\n"
                                          "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                          "</Policy>\n")
                               .arg(socket, root.filePath(QStringLiteral("etc/printcap"))))
        || !writeFile(files, QStringLiteral("ServerRoot %1\nRequestRoot %2\nCacheDir %3\nStateDir %4\nTempDir %5\n"
                                            "AccessLog %6/access_log\nErrorLog %6/error_log\nPageLog %6/page_log\n")
                                 .arg(root.filePath(QStringLiteral("etc")), root.filePath(QStringLiteral("spool")),
                                      root.filePath(QStringLiteral("cache")), root.filePath(QStringLiteral("state")),
                                      root.filePath(QStringLiteral("tmp")), root.filePath(QStringLiteral("log")))))
        return QStringLiteral("the server's configuration cannot be written");
    removeLeftovers();
    m_cupsd = std::make_unique<QProcess>();
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    // A test that ends without its destructor (a crash, a fatal failure)
    // takes its server with it.
    m_cupsd->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -f keeps cupsd in the foreground. Without it the server would detach, and m_cupsd could
    // neither tell whether it runs nor stop it.
    m_cupsd->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), config, QStringLiteral("-s"), files});
    if (!m_cupsd->waitForStarted(10000))
        return QStringLiteral("cupsd does not start: ") + m_cupsd->errorString();
    // A started process is not yet a listening one, so the socket file is awaited. If cupsd exits
    // early, say over a bad configuration, the loop ends at once with its output and log.
    const QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(socket)) {
        if (m_cupsd->state() != QProcess::Running || deadline.hasExpired())
            return QStringLiteral("cupsd did not open its socket: ") + QString::fromLocal8Bit(m_cupsd->readAll())
                   + log();
        QThread::msleep(20);
    }
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    return {};
}

// The queue settings of test processes that are gone, which ended without
// removing them.
void TestPrintServer::removeLeftovers()
{
    // The greedy middle part runs to the last hyphen, so a purpose may itself hold hyphens and
    // digits: cups-pdf-kelmora-test-a4-2-4711.conf yields 4711.
    static const QRegularExpression ofProcess(QStringLiteral("^cups-pdf-kelmora-test-.*-(\\d+)\\.conf$"));
    QDir settings{QLatin1String(CupsPdfSettings)};
    for (const QString& file : settings.entryList({QStringLiteral("cups-pdf-kelmora-test-*.conf")}, QDir::Files)) {
        const QRegularExpressionMatch match = ofProcess.match(file);
        // /proc has an entry for each living process, so the settings of a test running at the
        // same time are kept.
        if (match.hasMatch() && !QFileInfo::exists(QStringLiteral("/proc/") + match.captured(1)))
            settings.remove(file);
    }
}

QString TestPrintServer::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Empty means success. The exit code is read last because it means something only after a
    // normal exit.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAll()));
    return {};
}

QString TestPrintServer::outputFolder(const QString& queue) const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("out/") + queue);
}

QString TestPrintServer::addPdfQueue(const QString& purpose)
{
    // Purpose "margins" in process 4711 gives queue kelmora-test-margins-4711 and settings
    // cups-pdf-kelmora-test-margins-4711.conf, the form removeLeftovers() parses. The same purpose
    // twice in one process names the same queue.
    const QString queue = QStringLiteral("kelmora-test-%1-%2").arg(purpose).arg(QCoreApplication::applicationPid());
    const QString settings = QStringLiteral("%1/cups-pdf-%2.conf").arg(QLatin1String(CupsPdfSettings), queue);
    // Noted before writing, so that a partly written file is removed too.
    m_queueSettings << settings;
    QDir().mkpath(outputFolder(queue));
    // Both folder keys name the same place, so jobs land there whether or not CUPS-PDF knows their
    // user. Label 1 puts the job number in the file name, which keeps jobs of the same title from
    // overwriting each other.
    if (!writeFile(settings, QStringLiteral("Out %1\nAnonDirName %1\nLabel 1\n").arg(outputFolder(queue))))
        return {};
    // The backend picks its settings file by the name after cups-pdf:/, so that must equal the
    // queue part of the file name. -E has to follow -p to enable the queue; ahead of it, it would
    // ask for encryption.
    const QString failure =
        run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                        QStringLiteral("cups-pdf:/") + queue, QStringLiteral("-P"),
                                        QLatin1String(CupsPdfPpd)});
    if (!failure.isEmpty()) {
        qWarning("%s", qPrintable(failure));
        return {};
    }
    return queue;
}

QStringList TestPrintServer::printedFiles(const QString& queue, int count) const
{
    const QDir folder(outputFolder(queue));
    QStringList files;
    const QDeadlineTimer deadline(60000);
    // The jobs are asked for before the folder is listed: the other way round, a job finishing in
    // between would be gone from the queue yet absent from the list. `count` covers the time
    // before a job is queued, when lpstat shows nothing either. At the deadline the files found so
    // far are returned, perhaps fewer than `count`.
    while (!deadline.hasExpired()) {
        QProcess jobs;
        jobs.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
        jobs.waitForFinished(30000);
        const bool pending = !jobs.readAllStandardOutput().trimmed().isEmpty();
        files.clear();
        // QDir::Time alone sorts newest first, hence Reversed.
        const QFileInfoList pdfs =
            folder.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
        for (const QFileInfo& file : pdfs)
            files << file.absoluteFilePath();
        if (!pending && files.size() >= count)
            return files;
        // Unlike a plain sleep, qWait() keeps the test's events running.
        QTest::qWait(100);
    }
    return files;
}

void TestPrintServer::removePrintedFiles(const QString& queue) const
{
    QDir folder(outputFolder(queue));
    for (const QString& file : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        folder.remove(file);
}

QString TestPrintServer::log() const
{
    QFile file(QDir(m_folder.path()).filePath(QStringLiteral("log/error_log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The end of it: the last jobs.
    const QByteArray text = file.readAll();
    // Counted in bytes, so the first line may be cut; a shorter log comes back whole.
    return QString::fromLocal8Bit(text.right(6000));
}

std::vector<QSizeF> TestPrintServer::pageSizes(const QString& pdf)
{
    QProcess info;
    // Given a page range, pdfinfo prints a numbered size line per page, the form matched below;
    // the high last page stands for the end of the document.
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("100000"), pdf});
    info.waitForFinished(60000);
    std::vector<QSizeF> sizes;
    static const QRegularExpression pageSize(QStringLiteral("^Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"),
                                             QRegularExpression::MultilineOption);
    // "Page    1 size: 595.28 x 841.89 pts" becomes QSizeF(595.28, 841.89). Matches come in output
    // order, so index 0 is page 1; without matching output the result is empty.
    for (auto match = pageSize.globalMatch(QString::fromLocal8Bit(info.readAllStandardOutput())); match.hasNext();) {
        const QRegularExpressionMatch page = match.next();
        sizes.emplace_back(page.captured(1).toDouble(), page.captured(2).toDouble());
    }
    return sizes;
}
