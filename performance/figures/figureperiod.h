#pragma once

#include <QDate>
#include <QString>

// The period of the performance figures, from the two date texts typed on
// the graph screen. The dates may be typed in either order; the figures
// always run from the earlier to the later one, both included.
struct FigurePeriod {
    enum class Verdict { Valid, NotDates, TooShort };
    // 27 days apart is 28 days counting both ends, the shortest period.
    static constexpr qint64 ShortestDistanceDays = 27;

    static FigurePeriod test(const QString& firstText, const QString& secondText);

    Verdict verdict = Verdict::NotDates;
    QDate lower;
    QDate upper;
};
