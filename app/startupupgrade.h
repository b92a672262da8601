#pragma once

#include <QString>

class QWidget;

// The first start of a newer program on a shop database that records an
// older schema version (a newer package installed over an older one): the
// database is brought up to date by kelmora-admin upgrade, which keeps a
// backup of it as it was before any step runs, and the operator is told
// where that backup is. A database that records no version (made elsewhere)
// is left as it is, and so is one that is up to date. Should the upgrade
// fail, the program goes on with the database as it was, which it serves.
class StartupUpgrade {
public:
    // kelmora-admin beside the program, where both are installed and built.
    StartupUpgrade();
    explicit StartupUpgrade(QString adminProgram);

    // Whether the database records a version older than this program's.
    static bool isDue();
    // Upgrades when due and says how it went; nothing otherwise.
    void run(QWidget* parent) const;

private:
    QString m_adminProgram;
};
