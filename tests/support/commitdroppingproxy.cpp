/*
 * A single thread relays between each program connection and a matching one to the server. It cuts
 * the program's bytes into whole PostgreSQL messages, so that it can act on a COMMIT or a FOR
 * UPDATE, while the server's bytes pass on as they come. Tests arm it from their own thread
 * through atomic flags; the links belong to the relay thread alone until the destructor has joined
 * it.
 */
#include "commitdroppingproxy.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

CommitDroppingProxy::CommitDroppingProxy(const QString& serverHost, int serverPort)
    : m_serverPort(serverPort)
{
    m_serverAddress = QFile::encodeName(serverHost);
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0)
        qFatal("the proxy cannot listen: %s", std::strerror(errno));
    // The port was left 0 in the bind, so the system picked a free one; it is asked back here.
    socklen_t length = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The relay thread polls without a time limit, so a byte in this pipe is what wakes it to
    // stop.
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        qFatal("the proxy has no pipe");
    m_thread = std::thread([this] { run(); });
}

CommitDroppingProxy::~CommitDroppingProxy()
{
    // Set before the byte is written, so that the woken loop sees it. The descriptors are closed
    // only after the join, when nothing polls them.
    m_stop = true;
    const char wake = 0;
    (void)!::write(m_wake[1], &wake, 1);
    m_thread.join();
    for (const Link& link : m_links) {
        ::close(link.program);
        ::close(link.server);
    }
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

bool CommitDroppingProxy::sendAll(int socket, const char* data, qsizetype size)
{
    while (size > 0) {
        // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error here instead of a SIGPIPE that would end the test program.
        const ssize_t sent = ::send(socket, data, std::size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

quint32 CommitDroppingProxy::bigEndian(const char* at)
{
    quint32 value = 0;
    std::memcpy(&value, at, 4);
    return ntohl(value);
}

// Whether a whole message from the program is the COMMIT: a simple
// query, or the text of a statement being prepared.
QByteArray CommitDroppingProxy::statementOf(char type, const QByteArray& body)
{
    if (type == 'Q')
        return body.left(body.indexOf('\0'));
    if (type == 'P') {
        // The body is the statement's name, a zero, then its text and a zero: "\0COMMIT\0", with
        // an empty name, gives "COMMIT".
        const QByteArray afterName = body.mid(body.indexOf('\0') + 1);
        return afterName.left(afterName.indexOf('\0'));
    }
    return {};
}

bool CommitDroppingProxy::isCommit(char type, const QByteArray& body)
{
    return statementOf(type, body).trimmed().toUpper() == "COMMIT";
}

// Forwards the whole messages the program sent; false when the server is gone.
bool CommitDroppingProxy::forwardFromProgram(Link& link)
{
    for (;;) {
        const qsizetype head = link.startingUp ? 0 : 1;
        if (link.fromProgram.size() < head + 4)
            return true;
        // The length counts its own four bytes but not the type byte. A simple COMMIT query
        // carries 4 + 7 = 11, so size is 12 and the body starts at byte 5.
        const qsizetype size = head + qsizetype(bigEndian(link.fromProgram.constData() + head));
        if (link.fromProgram.size() < size)
            return true;
        const QByteArray message = link.fromProgram.left(size);
        link.fromProgram.remove(0, size);
        if (link.startingUp) {
            // An SSL or GSS request is followed by the startup message.
            const quint32 code = size >= 8 ? bigEndian(message.constData() + 4) : 0;
            link.startingUp = code == 80877103 || code == 80877104;
        } else if (m_armed && isCommit(message[0], message.mid(5))) {
            // Disarmed at once, so that one arming catches one COMMIT.
            m_armed = false;
            if (m_dropCommit) {
                m_dropped = true;
                // False makes run() close both ends before the COMMIT has been sent on.
                return false;
            }
            link.commitForwarded = true;
        }
        if (!sendAll(link.server, message.constData(), message.size()))
            return false;
        // Looked at after the send, so the locking statement itself has already reached the
        // server's socket.
        if (!link.startingUp && m_cutArmed && statementOf(message[0], message.mid(5)).toUpper().contains("FOR UPDATE")) {
            m_cutArmed = false;
            link.cutAtSync = true;
        }
        // The statement goes whole (a simple query, or up to the sync after
        // its execute: the driver may prepare it in a round of its own), so that the server runs it and
        // holds the rows; then nothing more passes.
        if (link.cutAtSync && message[0] == 'E')
            link.lockExecuted = true;
        // With the messages P, S, B, E, S the first S passes, as nothing was executed yet, and the
        // cut comes at the second. True keeps both sockets open, so neither end sees a close.
        if (link.cutAtSync && (message[0] == 'Q' || (message[0] == 'S' && link.lockExecuted))) {
            m_cut = true;
            return true;
        }
    }
}

void CommitDroppingProxy::accept()
{
    const int program = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (program < 0)
        return;
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(m_serverPort));
    ::inet_pton(AF_INET, m_serverAddress.constData(), &address.sin_addr);
    if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(program);
        ::close(server);
        // The program finds its connection closed, as with a server that is down.
        return;
    }
    Link link;
    link.program = program;
    link.server = server;
    m_links.push_back(link);
}

void CommitDroppingProxy::run()
{
    while (!m_stop) {
        // Slot 0 is the pipe and slot 1 the listener; link i has its program at 2 + 2i and its
        // server at 3 + 2i.
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        // Once cut, no link is watched: what either end sends waits unread.
        for (const Link& link : m_links) {
            if (m_cut)
                break;
            watched.push_back({link.program, POLLIN, 0});
            watched.push_back({link.server, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[1].revents & POLLIN)
            accept();
        std::vector<Link> kept;
        // accept() may just have added a link that has no slots in this poll, so the bound stops
        // before it.
        for (std::size_t i = 0; i < m_links.size() && 2 + 2 * i < watched.size(); ++i) {
            Link& link = m_links[i];
            bool open = true;
            char buffer[65536];
            // Any event counts, a hang-up or an error too: recv then gives 0 or less and the link
            // is closed.
            if (watched[2 + 2 * i].revents) {
                const ssize_t got = ::recv(link.program, buffer, sizeof buffer, 0);
                open = got > 0;
                if (open) {
                    link.fromProgram.append(buffer, got);
                    open = forwardFromProgram(link);
                }
            }
            if (open && watched[3 + 2 * i].revents) {
                const ssize_t got = ::recv(link.server, buffer, sizeof buffer, 0);
                // After a forwarded COMMIT the server's next bytes are read but not passed on, and
                // the link closes.
                open = got > 0 && !link.commitForwarded && sendAll(link.program, buffer, got);
                if (got > 0 && link.commitForwarded)
                    m_dropped = true;
            }
            if (open) {
                kept.push_back(link);
            } else {
                ::close(link.program);
                ::close(link.server);
            }
        }
        // Two links make six slots, and 6 / 2 - 1 = 2 is the first link not polled. Once cut there
        // are two slots, so this starts at 0 and keeps every link open.
        for (std::size_t i = watched.size() / 2 - 1; i < m_links.size(); ++i)
            kept.push_back(m_links[i]);  // accepted in this round
        m_links = kept;
    }
}

void CommitDroppingProxy::pointDataSourceHere() const
{
    const QString path = qEnvironmentVariable("ODBCINI");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString content = QString::fromUtf8(file.readAll());
    file.close();
    // With (?m) the anchors match at each line, so every Port line is replaced, not just a file's
    // first.
    static const QRegularExpression portLine(QStringLiteral("(?m)^Port\\s*=.*$"));
    QVERIFY(content.contains(portLine));
    content.replace(portLine, QStringLiteral("Port=%1").arg(m_port));
    struct stat before {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content.toUtf8());
    file.close();
    // Counted from the time before the rewrite, which could fall within the same second. From
    // 100.9 it goes to 102.0, still over a second on although the fraction is dropped.
    const timespec later[2] = {{before.st_atim.tv_sec + 2, 0}, {before.st_mtim.tv_sec + 2, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0) == 0);
}

