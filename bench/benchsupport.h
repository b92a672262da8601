#pragma once

// What the benchmark programs' parts share: a figure against its client or
// reference, the figures measured so far, and the timing and writing of
// them.

#include "dataerror.h"

#include <QString>
#include <QTextStream>

#include <functional>
#include <map>
#include <vector>

namespace Bench {
struct Figure {
    Figure(QString figureName, double oursValue, double clientValue = 0, QString figureUnit = QStringLiteral("ms"),
           QString referenceName = {})
        : name(std::move(figureName)), ours(oursValue), client(clientValue), unit(std::move(figureUnit)),
          reference(std::move(referenceName))
    {
    }
    QString name;
    double ours = 0;
    double client = 0;  // 0: no client figure
    QString unit;
    QString reference;  // what client is, when it is not the engine's client
};

QTextStream& out();
double median(std::vector<double> values);
// Milliseconds of one run of the work, median over the runs.
double timed(int runs, const std::function<void()>& work);
qint64 residentKiB(const char* field);
[[noreturn]] void fail(const QString& what, const DataError& error);
QString number(double value);
// The figures as a table of the markdown, and on the terminal.
void write(QTextStream& md, const QString& clientName, const std::vector<Figure>& figures);
QString loadAverage();

// Every figure measured, by engine, size and name, for the targets' table.
std::map<QString, double>& measured();
QString key(const QString& engine, qint64 size, const QString& name);
}  // namespace Bench
