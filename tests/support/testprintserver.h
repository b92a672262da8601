#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class QProcess;

// A print server of the test's own: CUPS's cupsd on a socket in a
// temporary folder, with its own configuration, spool and logs, and the
// process's CUPS_SERVER pointing at it, so that Qt's printers are its
// queues and nothing of the computer's print system is touched. Its queues
// are CUPS-PDF printers: each job comes out as a PDF in the queue's folder.
// CUPS-PDF's backend runs only for a server started as root and reads its
// settings from /etc/cups; each queue's file there is removed with the
// server. Where that cannot be, start() says why.
class TestPrintServer {
public:
    TestPrintServer();
    ~TestPrintServer();
    TestPrintServer(const TestPrintServer&) = delete;
    TestPrintServer& operator=(const TestPrintServer&) = delete;

    // Starts cupsd and waits for its socket; an empty text when it runs,
    // else why it cannot run here.
    QString start();
    // A PDF queue named after the test and the process; empty on failure.
    QString addPdfQueue(const QString& purpose);

    // Waits (up to a minute) until the queue holds no job and its folder
    // holds at least `count` PDFs, and returns them, oldest first.
    QStringList printedFiles(const QString& queue, int count) const;
    void removePrintedFiles(const QString& queue) const;
    // The server's error log, for a test's failure message.
    QString log() const;

    // Each page's size in points, as pdfinfo reads it.
    static std::vector<QSizeF> pageSizes(const QString& pdf);

private:
    static void removeLeftovers();
    QString outputFolder(const QString& queue) const;
    QString run(const QString& program, const QStringList& arguments) const;

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_cupsd;
    QStringList m_queueSettings;  // files of /etc/cups to remove
    QByteArray m_savedServer;
};
