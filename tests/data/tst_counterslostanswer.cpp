#include "messagerecorder.h"
#include "orderscreendriver.h"
#include "testdatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The network between a counter and the shop's PostgreSQL server loses the
// server's answer to a COMMIT: the server has stored the order, the program
// hears only that the connection is gone. The program asks again on a fresh
// connection, and the screen shows the order stored, once, and says so; a
// change and a deletion alike. A small proxy in this test stands between
// the program and the test server and drops the connection right after the
// server answered the COMMIT, before the answer reaches the program.

namespace {
// Forwards every byte both ways between the program and the server. Armed,
// it watches what the program sends for the next COMMIT and closes that
// connection at both ends: once the server has answered it, the answer
// thrown away, or before the server has it.
class CommitDroppingProxy {
public:
    enum class Drop { Answer, Commit };

    CommitDroppingProxy(const QString& serverHost, int serverPort) : m_serverPort(serverPort)
    {
        m_serverAddress = QFile::encodeName(serverHost);
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 16) != 0)
            qFatal("the proxy cannot listen: %s", std::strerror(errno));
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (::pipe2(m_wake, O_CLOEXEC) != 0)
            qFatal("the proxy has no pipe");
        m_thread = std::thread([this] { run(); });
    }

    ~CommitDroppingProxy()
    {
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

    int port() const { return m_port; }
    void armForNextCommit(Drop drop = Drop::Answer)
    {
        m_dropped = false;
        m_dropCommit = drop == Drop::Commit;
        m_armed = true;
    }
    bool droppedAnAnswer() const { return m_dropped; }

private:
    struct Link {
        int program = -1;
        int server = -1;
        QByteArray fromProgram;   // not yet a whole message
        bool startingUp = true;   // messages without a type byte
        bool commitForwarded = false;
    };

    static bool sendAll(int socket, const char* data, qsizetype size)
    {
        while (size > 0) {
            const ssize_t sent = ::send(socket, data, std::size_t(size), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= sent;
        }
        return true;
    }

    static quint32 bigEndian(const char* at)
    {
        quint32 value = 0;
        std::memcpy(&value, at, 4);
        return ntohl(value);
    }

    // Whether a whole message from the program is the COMMIT: a simple
    // query, or the text of a statement being prepared.
    static bool isCommit(char type, const QByteArray& body)
    {
        QByteArray text;
        if (type == 'Q')
            text = body.left(body.indexOf('\0'));
        else if (type == 'P') {
            const QByteArray afterName = body.mid(body.indexOf('\0') + 1);
            text = afterName.left(afterName.indexOf('\0'));
        }
        return text.trimmed().toUpper() == "COMMIT";
    }

    // Forwards the whole messages the program sent; false when the server is gone.
    bool forwardFromProgram(Link& link)
    {
        for (;;) {
            const qsizetype head = link.startingUp ? 0 : 1;
            if (link.fromProgram.size() < head + 4)
                return true;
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
                m_armed = false;
                if (m_dropCommit) {
                    m_dropped = true;
                    return false;
                }
                link.commitForwarded = true;
            }
            if (!sendAll(link.server, message.constData(), message.size()))
                return false;
        }
    }

    void accept()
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
            return;
        }
        Link link;
        link.program = program;
        link.server = server;
        m_links.push_back(link);
    }

    void run()
    {
        while (!m_stop) {
            std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            for (const Link& link : m_links) {
                watched.push_back({link.program, POLLIN, 0});
                watched.push_back({link.server, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), -1) < 0)
                continue;
            if (watched[1].revents & POLLIN)
                accept();
            std::vector<Link> kept;
            for (std::size_t i = 0; i < m_links.size() && 2 + 2 * i < watched.size(); ++i) {
                Link& link = m_links[i];
                bool open = true;
                char buffer[65536];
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
            for (std::size_t i = watched.size() / 2 - 1; i < m_links.size(); ++i)
                kept.push_back(m_links[i]);  // accepted in this round
            m_links = kept;
        }
    }

    QByteArray m_serverAddress;
    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_dropCommit{false};
    std::atomic<bool> m_dropped{false};
    std::vector<Link> m_links;
    std::thread m_thread;
};

// Points the shop's data source at the proxy. unixODBC reads its files
// again only when their time of change moves on a second at least.
void pointDataSourceAt(int port)
{
    const QString path = qEnvironmentVariable("ODBCINI");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString content = QString::fromUtf8(file.readAll());
    file.close();
    static const QRegularExpression portLine(QStringLiteral("(?m)^Port\\s*=.*$"));
    QVERIFY(content.contains(portLine));
    content.replace(portLine, QStringLiteral("Port=%1").arg(port));
    struct stat before {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &before) == 0);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content.toUtf8());
    file.close();
    const timespec later[2] = {{before.st_atim.tv_sec + 2, 0}, {before.st_mtim.tv_sec + 2, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0) == 0);
}

enum class Write { NewOrder, Change, Deletion };

QString phoneOf(const QString& name)
{
    return TestDatabase::scalar(QStringLiteral("select phone from customer where cust_name = ?"), {name}).toString();
}
}  // namespace

Q_DECLARE_METATYPE(Write)

class LostAnswerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CommitDroppingProxy> m_proxy;
    std::unique_ptr<MessageRecorder> m_recorder;
    OrderScreenDriver m_driver;

private slots:
    void initTestCase()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("an answer is lost on the way from a database server");
        m_proxy = std::make_unique<CommitDroppingProxy>(qEnvironmentVariable("KELMORA_TEST_PG_HOST"),
                                                        qEnvironmentVariableIntValue("KELMORA_TEST_PG_PORT"));
    }

    void init()
    {
        TestDatabase::recreate();
        pointDataSourceAt(m_proxy->port());
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        m_driver.close();
        m_recorder.reset();
    }

    void writeWhoseCommitAnswerIsLostIsFoundDone_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("notice");
        QTest::newRow("a new order") << Write::NewOrder << "the new row is stored.";
        QTest::newRow("a change") << Write::Change << "the change is stored.";
        QTest::newRow("a deletion") << Write::Deletion << "the row is deleted.";
    }

    void writeWhoseCommitAnswerIsLostIsFoundDone()
    {
        QFETCH(Write, write);
        QFETCH(QString, notice);
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        OrderFixture::insertOrder(QStringLiteral("Bilal"));
        m_driver.open();
        QCOMPARE(m_driver.recordNumber(), QStringLiteral("1/2"));

        switch (write) {
        case Write::NewOrder:
            m_driver.click(QStringLiteral("lblAdd"));
            m_driver.fillValidOrder(QStringLiteral("Chand"));
            m_driver.box(QStringLiteral("txtPhone"))->setText(QStringLiteral("0300"));
            m_proxy->armForNextCommit();
            m_driver.click(QStringLiteral("lblUpdate"));
            break;
        case Write::Change:
            m_driver.box(QStringLiteral("txtPhone"))->setText(QStringLiteral("0300"));
            m_proxy->armForNextCommit();
            m_driver.click(QStringLiteral("lblUpdate"));
            break;
        case Write::Deletion:
            m_proxy->armForNextCommit();
            m_recorder->answerNext(MessageSeam::Answer::Yes);
            m_driver.click(QStringLiteral("lblDelete"));
            m_recorder->messages.removeFirst();  // the question
            break;
        }
        QVERIFY(m_proxy->droppedAnAnswer());
        QCOMPARE(m_recorder->messages.size(), 1);
        const MessageSeam::Message box = m_recorder->messages.first();
        QVERIFY2(box.text.contains(QLatin1String("answer")) && box.text.endsWith(notice), qPrintable(box.text));
        qInfo("the box says: %s", qPrintable(box.text));
        QCOMPARE(int(box.icon), int(MessageSeam::Icon::Information));
        m_recorder->clear();

        switch (write) {
        case Write::NewOrder:
            QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Ali:100 Bilal:100 Chand:150.5"));
            QCOMPARE(m_driver.text(QStringLiteral("txtCustName")), QStringLiteral("Chand"));
            QCOMPARE(m_driver.text(QStringLiteral("txtReceiptNo")),
                     TestDatabase::scalar(QStringLiteral("select receipt_no from customer where cust_name = 'Chand'"))
                         .toString());
            QCOMPARE(m_driver.recordNumber(), QStringLiteral("3/3"));
            QVERIFY(!m_driver.screen->addMode());
            break;
        case Write::Change:
            QCOMPARE(phoneOf(QStringLiteral("Ali")), QStringLiteral("0300"));
            QCOMPARE(m_driver.text(QStringLiteral("txtPhone")), QStringLiteral("0300"));
            QCOMPARE(m_driver.recordNumber(), QStringLiteral("1/2"));
            break;
        case Write::Deletion:
            QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Bilal:100"));
            QCOMPARE(m_driver.text(QStringLiteral("txtCustName")), QStringLiteral("Bilal"));
            QCOMPARE(m_driver.recordNumber(), QStringLiteral("1/1"));
            return;
        }

        // The screen goes on with the row as stored: Update stores the next
        // change to it, neither a second order nor a stale copy.
        m_driver.box(QStringLiteral("txtAddress"))->setText(QStringLiteral("Mall Road"));
        m_driver.click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        const QString changed = write == Write::NewOrder ? QStringLiteral("Chand") : QStringLiteral("Ali");
        QCOMPARE(TestDatabase::scalar(QStringLiteral("select address from customer where cust_name = ?"), {changed})
                     .toString(),
                 QStringLiteral("Mall Road"));
        QCOMPARE(phoneOf(changed), QStringLiteral("0300"));
        QCOMPARE(TestDatabase::count(QStringLiteral("customer")), write == Write::NewOrder ? 3 : 2);
    }

    // The COMMIT itself is lost on the way, so the server stores nothing:
    // asked again, the database has no such order, and the box says so.
    // The entry stays as typed, and the next Update stores it once.
    void newOrderWhoseCommitIsLostIsStoredOnceAtTheNextUpdate()
    {
        OrderFixture::insertOrder(QStringLiteral("Ali"));
        m_driver.open();
        m_driver.click(QStringLiteral("lblAdd"));
        m_driver.fillValidOrder(QStringLiteral("Chand"));
        m_proxy->armForNextCommit(CommitDroppingProxy::Drop::Commit);
        m_driver.click(QStringLiteral("lblUpdate"));
        QVERIFY(m_proxy->droppedAnAnswer());
        QCOMPARE(m_recorder->messages.size(), 1);
        const QString text = m_recorder->messages.first().text;
        QVERIFY2(text.endsWith(QLatin1String("The program asked the database again: the new row was not stored; "
                                             "store it again.")),
                 qPrintable(text));
        QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Ali:100"));
        QCOMPARE(m_driver.text(QStringLiteral("txtCustName")), QStringLiteral("Chand"));
        m_recorder->clear();

        m_driver.click(QStringLiteral("lblUpdate"));
        QVERIFY2(m_recorder->messages.isEmpty(), qPrintable(m_recorder->texts().join('|')));
        QCOMPARE(OrderFixture::storedOrders(), QStringLiteral("Ali:100 Chand:150.5"));
        QCOMPARE(m_driver.recordNumber(), QStringLiteral("2/2"));
    }
};

KELMORA_TEST_MAIN_EVERY_ENGINE(LostAnswerTest)
#include "tst_counterslostanswer.moc"
