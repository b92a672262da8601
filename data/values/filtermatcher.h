#pragma once

#include "columnkind.h"
#include "dataerror.h"
#include "filterparser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Whether the values of one column satisfy a filter condition, for values
// held as a snapshot holds them: a text as its UTF-8 bytes, a whole number,
// an amount's units or a date's Julian day as a 64-bit number, a real as a
// double. Null satisfies no condition; the caller tests it before asking.
class FilterMatcher {
public:
    // The matcher for a column of the given kind; a condition whose literal
    // is of another kind (a "like" takes texts only) is refused as BadFilter,
    // naming the column.
    static Result<FilterMatcher> forColumn(const FilterCondition& condition, ColumnKind kind,
                                           const QString& columnName);

    // Not const: a "like" reads each text into one buffer it reuses.
    bool matchesText(QByteArrayView utf8);
    bool matchesNumber(qint64 number) const;
    bool matchesReal(double real) const;

private:
    FilterMatcher(const FilterCondition& condition, ColumnKind kind);

    ColumnKind m_kind;
    bool m_nothing = false;  // a comparison with Null
    bool m_like = false;
    QString m_pattern;       // like, case folded
    QByteArray m_utf8;       // equal text
    qint64 m_day = 0;        // equal date
    double m_wanted = 0;     // equal number
    QString m_scratch;
    QString m_folded;
};
