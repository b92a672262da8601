#pragma once

#include <QStringList>
#include <QTextStream>

// The targets of the benchmark and what this run reached of each: "met",
// or the figure.
namespace BenchTargets {
void write(QTextStream& md, const QStringList& sizes, const QStringList& pgSizes, const QStringList& reportSizes);
}  // namespace BenchTargets
