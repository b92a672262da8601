#pragma once

#include <QStringList>
#include <QTextStream>

// The targets of the benchmark and what this run reached of each. A target
// is "met" only when it held in this run and in the run before it, whose
// results (the file this run replaces) are given; held in this run alone it
// is "held once".
namespace BenchTargets {
void write(QTextStream& md, const QStringList& sizes, const QStringList& pgSizes, const QStringList& reportSizes,
           const QString& previousResults);
}  // namespace BenchTargets
