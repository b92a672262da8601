#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

// Stands between the program and the PostgreSQL test server and forwards
// every byte both ways. Armed, it watches what the program sends for the
// next COMMIT and closes that connection at both ends: once the server has
// answered it, the answer thrown away, or before the server has it. The
// server then holds the write, or not, and the program hears only that the
// connection is gone.
class CommitDroppingProxy {
public:
    enum class Drop { Answer, Commit };

    CommitDroppingProxy(const QString& serverHost, int serverPort);
    ~CommitDroppingProxy();
    CommitDroppingProxy(const CommitDroppingProxy&) = delete;
    CommitDroppingProxy& operator=(const CommitDroppingProxy&) = delete;

    int port() const { return m_port; }
    void armForNextCommit(Drop drop = Drop::Answer)
    {
        m_dropped = false;
        m_dropCommit = drop == Drop::Commit;
        m_armed = true;
    }
    bool droppedAnAnswer() const { return m_dropped; }
    // Once the program's next statement that locks rows (FOR UPDATE) is
    // forwarded, nothing more passes either way: the network is cut with
    // the program's transaction open on the server.
    void armToCutAfterNextLock() { m_cutArmed = true; }
    bool cut() const { return m_cut; }

    // Points the shop's data source at the proxy. unixODBC reads its files
    // again only when their time of change moves on a second at least.
    void pointDataSourceHere() const;

private:
    struct Link {
        int program = -1;
        int server = -1;
        QByteArray fromProgram;   // not yet a whole message
        bool startingUp = true;   // messages without a type byte
        bool commitForwarded = false;
        bool cutAtSync = false;   // the locking statement is on its way
        bool lockExecuted = false;
    };

    static bool sendAll(int socket, const char* data, qsizetype size);
    static quint32 bigEndian(const char* at);
    static QByteArray statementOf(char type, const QByteArray& body);
    static bool isCommit(char type, const QByteArray& body);
    bool forwardFromProgram(Link& link);
    void accept();
    void run();

    QByteArray m_serverAddress;
    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_dropCommit{false};
    std::atomic<bool> m_dropped{false};
    std::atomic<bool> m_cutArmed{false};
    std::atomic<bool> m_cut{false};
    std::vector<Link> m_links;
    std::thread m_thread;
};
