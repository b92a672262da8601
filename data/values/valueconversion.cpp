/*
 * Converts variants to typed FieldValues and back to query parameters. The three readers share
 * convert, which settles missing values and then picks a conversion by the column's kind. Its
 * fromDriver flag says where a text came from: an engine's text is read in C form, a typed one by
 * the locale. A value that does not fit is an error, except in fromStored, which keeps its text as
 * an unreadable value, and toParameter later sends that text back unchanged.
 */
#include "valueconversion.h"

#include "valuerules.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {
DataError mismatch(const QVariant& value)
{
    return DataError{ErrorNumber::TypeMismatch,
                     QStringLiteral("Type mismatch: \"%1\" cannot be stored in this column.").arg(value.toString())};
}

bool isWholeNumberType(int typeId)
{
    return ValueConversion::isWholeNumberType(QMetaType(typeId));
}

bool isFloatingType(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

Result<FieldValue> integerFromDouble(double number, const QVariant& original)
{
    constexpr double limit = 9223372036854775807.0;
    // Fractions are refused, not rounded: 2.5 differs from its floor 2. Infinity equals its own
    // floor, so without isfinite it would be reported as an overflow instead of a mismatch.
    if (!std::isfinite(number) || std::floor(number) != number)
        return mismatch(original);
    // As a double the limit rounds up to 2^63, which a qint64 cannot hold, so it is excluded with
    // >=. The lower bound -2^63 is exact and fits, so it is allowed. The test must come before the
    // cast, which is undefined for numbers out of range.
    if (number >= limit || number < -limit)
        return DataError{ErrorNumber::Overflow, QStringLiteral("Overflow")};
    return FieldValue::integer(qint64(number));
}

Result<FieldValue> integerFrom(const QVariant& written)
{
    if (isWholeNumberType(written.typeId()))
        return FieldValue::integer(written.toLongLong());
    if (isFloatingType(written.typeId()))
        return integerFromDouble(written.toDouble(), written);
    if (written.metaType() == QMetaType::fromType<Amount>()) {
        const Amount amount = written.value<Amount>();
        // The remainder is tested on whole units, so no rounding can hide a fraction: 900 leaves
        // none and is stored, 50.25 leaves one and is refused.
        if (amount.units() % Amount::UnitsPerWhole != 0)
            return mismatch(written);
        return FieldValue::integer(amount.units() / Amount::UnitsPerWhole);
    }
    if (written.typeId() == QMetaType::QString) {
        const std::optional<double> number = LocaleNumber(written.toString());
        if (!number)
            return mismatch(written);
        // Takes the same test as a double, so a text that reads as 12.5 is refused as well.
        return integerFromDouble(*number, written);
    }
    return mismatch(written);
}

Result<FieldValue> amountFrom(const QVariant& written, bool textInCForm)
{
    if (written.metaType() == QMetaType::fromType<Amount>())
        return FieldValue::amount(written.value<Amount>());
    // Only a starting state: each branch below replaces this error or returns.
    Result<Amount> amount = DataError{};
    if (isWholeNumberType(written.typeId())) {
        // Passed on as digits, because a double holds whole numbers exactly only up to 2^53.
        amount = Amount::fromDecimalText(QString::number(written.toLongLong()));
    } else if (isFloatingType(written.typeId())) {
        amount = Amount::fromDouble(written.toDouble());
    } else if (written.typeId() == QMetaType::QString || written.typeId() == QMetaType::QByteArray) {
        const QString text = written.toString();
        // Both ways end in C form, the one form handed to fromDecimalText: an engine's text is
        // only trimmed, a typed one is first rewritten from the locale's form.
        const std::optional<QString> cForm = textInCForm ? std::optional<QString>(text.trimmed())
                                                         : LocaleNumberText(text);
        if (!cForm)
            return mismatch(written);
        amount = Amount::fromDecimalText(*cForm);
    } else {
        return mismatch(written);
    }
    if (!amount.ok())
        return amount.error();
    return FieldValue::amount(amount.value());
}

// A date as an engine keeps it in text (SQLite: YYYY-MM-DD, as its driver
// writes one): year first, "-" or "/" twice, one- or two-digit month and
// day, a time of day after a blank or a "T" allowed.
std::optional<QDate> yearFirstDate(const QString& text)
{
    // The \2 asks for the same separator twice, so "2003-12/31" does not match.
    static const QRegularExpression yearFirst(
        QStringLiteral("^\\s*([0-9]{4})([-/])([0-9]{1,2})\\2([0-9]{1,2})(?:[ T].*)?$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = yearFirst.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
    // The pattern checks the shape only: "2003-02-30" matches it and is turned down here.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

Result<FieldValue> dateFrom(const QVariant& written, bool fromDriver)
{
    if (written.typeId() == QMetaType::QDate)
        return FieldValue::date(written.toDate());
    // The time of day is dropped; the column keeps the day.
    if (written.typeId() == QMetaType::QDateTime)
        return FieldValue::date(written.toDateTime().date());
    if (written.typeId() == QMetaType::QString) {
        const QString text = written.toString();
        // Year first is tried only for an engine's text; when it does not fit, the text still gets
        // the reading a typed date gets.
        if (fromDriver) {
            if (const std::optional<QDate> stored = yearFirstDate(text))
                return FieldValue::date(*stored);
        }
        if (const std::optional<QDate> date = DateFromText(text))
            return FieldValue::date(*date);
    }
    return mismatch(written);
}

Result<FieldValue> realFrom(const QVariant& written, bool textInCForm)
{
    if (isWholeNumberType(written.typeId()) || isFloatingType(written.typeId()))
        return FieldValue::real(written.toDouble());
    if (written.metaType() == QMetaType::fromType<Amount>())
        return FieldValue::real(written.value<Amount>().toDouble());
    if (written.typeId() == QMetaType::QString) {
        bool ok = false;
        if (textInCForm) {
            const double number = written.toString().trimmed().toDouble(&ok);
            if (ok)
                return FieldValue::real(number);
        } else if (const std::optional<double> localeNumber = LocaleNumber(written.toString())) {
            return FieldValue::real(*localeNumber);
        }
    }
    return mismatch(written);
}

QString textFrom(const QVariant& written)
{
    // These types are taken before toString because a QVariant would write a date as YYYY-MM-DD,
    // not in the form the screens show.
    if (written.metaType() == QMetaType::fromType<Amount>())
        return written.value<Amount>().toText();
    if (written.typeId() == QMetaType::QDate)
        return DateToText(written.toDate());
    if (isFloatingType(written.typeId()))
        return PlainNumberText(written.toDouble());
    return written.toString();
}

Result<FieldValue> convert(const QVariant& value, ColumnKind kind, bool fromDriver)
{
    // The null keeps the column's kind, from which toParameter later chooses the type of the null
    // it binds.
    if (!value.isValid() || value.isNull())
        return FieldValue::null(kind);
    // SQLite keeps an empty text in a column of any type; it holds no value
    // of the column's kind, so it reads as a missing one.
    if (fromDriver && kind != ColumnKind::Text && value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return FieldValue::null(kind);
    switch (kind) {
    case ColumnKind::Text:
        return FieldValue::text(textFrom(value));
    case ColumnKind::Integer:
        if (fromDriver && value.typeId() == QMetaType::QString) {
            bool ok = false;
            // Read straight as a 64-bit number, not through a double as in integerFrom, so
            // 9007199254740993 keeps its last digit. A stored "12.0" is a mismatch here.
            const qint64 number = value.toString().trimmed().toLongLong(&ok);
            if (ok)
                return FieldValue::integer(number);
            return mismatch(value);
        }
        return integerFrom(value);
    case ColumnKind::Amount:
        return amountFrom(value, fromDriver);
    case ColumnKind::Date:
        return dateFrom(value, fromDriver);
    case ColumnKind::Real:
        return realFrom(value, fromDriver);
    }
    return mismatch(value);
}
}  // namespace

Result<FieldValue> ValueConversion::fromWritten(const QVariant& written, ColumnKind kind)
{
    return convert(written, kind, false);
}

Result<FieldValue> ValueConversion::fromDriver(const QVariant& driverValue, ColumnKind kind)
{
    return convert(driverValue, kind, true);
}

// Has no failure to report: a mismatch and an overflow alike end as an unreadable value, and the
// error itself is dropped.
FieldValue ValueConversion::fromStored(const QVariant& driverValue, ColumnKind kind)
{
    Result<FieldValue> value = convert(driverValue, kind, true);
    if (value.ok())
        return std::move(value.value());
    return FieldValue::unreadable(kind, textFrom(driverValue));
}

Result<Amount> ValueConversion::amountsTotal(const QStringList& typedAmounts)
{
    // Summed as doubles and made an Amount once, at the end, so only the total has to pass
    // Amount::fromDouble. An empty list totals 0; one entry that does not read fails the whole
    // sum.
    double total = 0;
    for (const QString& typed : typedAmounts) {
        const std::optional<double> amount = LocaleNumber(typed);
        if (!amount)
            return mismatch(typed);
        total += *amount;
    }
    return Amount::fromDouble(total);
}

QVariant ValueConversion::toParameter(const FieldValue& value)
{
    // Compared with what the engine holds, as that text.
    if (value.isUnreadable())
        return value.textValue().isEmpty() ? QVariant(QStringLiteral("")) : QVariant(value.textValue());
    // Each null is bound with the type its kind uses for real values, so a parameter keeps one
    // type whether or not the cell is empty.
    switch (value.kind()) {
    case ColumnKind::Text:
        if (value.isNull())
            return QVariant(QMetaType::fromType<QString>());
        // QODBC binds a null QString as SQL NULL; an empty text must stay text.
        return value.textValue().isEmpty() ? QVariant(QStringLiteral("")) : QVariant(value.textValue());
    case ColumnKind::Integer:
        return value.isNull() ? QVariant(QMetaType::fromType<qlonglong>())
                              : QVariant(qlonglong(value.integerValue()));
    case ColumnKind::Amount:
        // Sent as decimal text, without a detour through a double; its null is therefore a null
        // text.
        return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.amountValue().toText());
    case ColumnKind::Date:
        return value.isNull() ? QVariant(QMetaType::fromType<QDate>()) : QVariant(value.dateValue());
    case ColumnKind::Real:
        return value.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(value.realValue());
    }
    return {};
}

// Never answers Amount, so a caller that needs amounts has to name that kind itself. Types not
// listed count as Text, a kind for which convert cannot fail.
ColumnKind ValueConversion::kindOfDriverType(QMetaType type)
{
    if (isWholeNumberType(type))
        return ColumnKind::Integer;
    if (isFloatingType(type.id()))
        return ColumnKind::Real;
    if (type.id() == QMetaType::QDate || type.id() == QMetaType::QDateTime)
        return ColumnKind::Date;
    return ColumnKind::Text;
}

bool ValueConversion::isWholeNumberType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    // Bool lands here too, so integerFrom refuses one as a mismatch.
    default:
        return false;
    }
}
