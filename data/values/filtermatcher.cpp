/*
 * Tests the values of one column against one parsed condition. forColumn refuses a literal the
 * column's kind cannot be compared with; the constructor then reduces the literal to the single
 * form the comparisons need, so it is not converted again for each row. Only a like has to decode
 * the row's value, into buffers kept between calls, so one matcher must not be shared by threads
 * at the same time.
 */
#include "filtermatcher.h"

#include "amount.h"
#include "casefolding.h"
#include "filterparser.h"

#include <QStringDecoder>

namespace {
bool literalFitsKind(const FilterCondition& condition, ColumnKind kind)
{
    using Literal = FilterCondition::LiteralKind;
    if (condition.op == FilterCondition::Operator::Like)
        return kind == ColumnKind::Text && condition.kind == Literal::Text;
    switch (condition.kind) {
    // Fits a column of any kind, because the comparison fails for each value whatever its type.
    case Literal::Null:
        return true;
    case Literal::Text:
        return kind == ColumnKind::Text;
    case Literal::Number:
        return kind == ColumnKind::Integer || kind == ColumnKind::Amount || kind == ColumnKind::Real;
    case Literal::Date:
        return kind == ColumnKind::Date;
    }
    return false;
}
}  // namespace

Result<FilterMatcher> FilterMatcher::forColumn(const FilterCondition& condition, ColumnKind kind,
                                               const QString& columnName)
{
    if (!literalFitsKind(condition, kind))
        return DataError{ErrorNumber::BadFilter,
                         QStringLiteral("The filter compares the column %1 with a value of another kind.").arg(columnName)};
    return FilterMatcher(condition, kind);
}

FilterMatcher::FilterMatcher(const FilterCondition& condition, ColumnKind kind) : m_kind(kind)
{
    using Literal = FilterCondition::LiteralKind;
    m_nothing = condition.kind == Literal::Null;
    m_like = condition.op == FilterCondition::Operator::Like;
    if (m_like)
        m_pattern = CaseFolding::folded(condition.text);
    else if (condition.kind == Literal::Text)
        m_utf8 = condition.text.toUtf8();
    else if (condition.kind == Literal::Date)
        m_day = condition.date.toJulianDay();
    else if (condition.kind == Literal::Number)
        m_wanted = condition.text.toDouble();
}

// A snapshot holds valid UTF-8 only, so the same text is the same bytes.
bool FilterMatcher::matchesText(QByteArrayView utf8)
{
    if (m_nothing)
        return false;
    if (!m_like)
        return utf8 == m_utf8;
    m_scratch.resize(utf8.size());  // UTF-8 never has fewer bytes than UTF-16 code units
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar* end = decoder.appendToBuffer(m_scratch.data(), utf8);
    // The buffer was sized for one code unit per byte: the three bytes of "é!" give two units, and
    // the rest must go before folding.
    m_scratch.truncate(end - m_scratch.constData());
    CaseFolding::fold(m_scratch, m_folded);
    return FoldedLikeMatches(m_folded, m_pattern);
}

bool FilterMatcher::matchesNumber(qint64 number) const
{
    if (m_nothing || m_like)
        return false;
    switch (m_kind) {
    case ColumnKind::Date:
        return number == m_day;
    case ColumnKind::Amount:
        // The units become the amount's value first, so that the literal 12.5 is compared with
        // 12.5 and not with a count of units.
        return Amount::fromUnits(number).toDouble() == m_wanted;
    case ColumnKind::Integer:
        return double(number) == m_wanted;
    // Neither kind is held as a 64-bit number: texts go to matchesText, reals to matchesReal.
    case ColumnKind::Text:
    case ColumnKind::Real:
        break;
    }
    return false;
}

bool FilterMatcher::matchesReal(double real) const
{
    return !m_nothing && !m_like && m_kind == ColumnKind::Real && real == m_wanted;
}
