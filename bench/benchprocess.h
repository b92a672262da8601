#pragma once

#include <QString>
#include <QTemporaryDir>

namespace Bench {
// What a benchmark process that makes shops does first, before its
// application object: tuned as the program is, its statements untimed
// (filling, moving and checking large shops takes longer than a counter's
// statements), and its settings and data sources in a temporary folder of
// its own (usePrivateSettings), where it also makes its shops.
class BenchProcess {
public:
    BenchProcess();
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};
}  // namespace Bench
