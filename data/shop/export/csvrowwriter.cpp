#include "csvrowwriter.h"

#include "amount.h"
#include "valuerules.h"

#include <QDate>
#include <QStringDecoder>

#include <array>
#include <charconv>

namespace {
const QByteArray LineEnd("\r\n");

// The characters that make a field need quotes (see CsvExport::field).
constexpr std::array<bool, 256> quotingBytes()
{
    std::array<bool, 256> table{};
    for (const char c : {',', ';', '"', '\r', '\n'})
        table[uchar(c)] = true;
    return table;
}
constexpr std::array<bool, 256> QuotingBytes = quotingBytes();

// Whether a cell that begins with this byte might run as a formula: a sign,
// or anything that is not printable ASCII (a blank, a tab, the first byte of
// a character beyond ASCII, which may be a blank or an invisible one).
// Printable ASCII other than the signs begins no formula and is passed over
// by nothing, so the cell is written as it is.
bool mayLeadFormula(char byte)
{
    const auto unit = uchar(byte);
    return unit < 0x21 || unit > 0x7E || byte == '=' || byte == '+' || byte == '-' || byte == '@';
}

void appendDigits(quint64 number, QByteArray& lines)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    lines.append(digits, end - digits);
}
}  // namespace

void CsvRowWriter::appendHeader(const QStringList& names, QByteArray& line) const
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            line += ',';
        line += CsvExport::field(FieldValue::text(names.at(i)), m_guard).toUtf8();
    }
    line += LineEnd;
}

void CsvRowWriter::appendRow(const std::vector<ColumnStore>& stores, std::size_t row, QByteArray& lines)
{
    for (std::size_t c = 0; c < stores.size(); ++c) {
        if (c > 0)
            lines += ',';
        const ColumnStore& store = stores[c];
        if (store.isNull(row))
            continue;
        switch (store.kind()) {
        case ColumnKind::Text:
            appendText(store.utf8(row), lines);
            break;
        case ColumnKind::Integer: {
            const qint64 number = store.number(row);
            if (number < 0)
                lines += '-';
            appendDigits(number < 0 ? 0 - quint64(number) : quint64(number), lines);
            break;
        }
        case ColumnKind::Amount:
            appendAmount(store.number(row), lines);
            break;
        case ColumnKind::Date:
            appendDate(store.number(row), lines);
            break;
        case ColumnKind::Real:
            lines += CsvExport::field(store.value(row), m_guard).toUtf8();
            break;
        }
    }
    lines += LineEnd;
}

void CsvRowWriter::appendText(QByteArrayView utf8, QByteArray& lines) const
{
    const bool guarding = m_guard == CsvExport::FormulaGuard::On;
    bool quoted = false;
    bool mayNeedGuard = guarding && !utf8.isEmpty() && mayLeadFormula(utf8.front());
    for (qsizetype at = 0; at < utf8.size() && !mayNeedGuard; ++at) {
        if (!QuotingBytes[uchar(utf8[at])])
            continue;
        quoted = true;
        // A ";" begins a cell for a spreadsheet that splits on it.
        if (guarding && utf8[at] == ';' && at + 1 < utf8.size() && mayLeadFormula(utf8[at + 1]))
            mayNeedGuard = true;
    }
    if (mayNeedGuard) {
        // A byte order mark that begins the text is part of it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        lines += CsvExport::field(FieldValue::text(decoder.decode(utf8)), m_guard).toUtf8();
        return;
    }
    if (!quoted) {
        lines.append(utf8.data(), utf8.size());
        return;
    }
    lines += '"';
    qsizetype from = 0;
    for (qsizetype at = 0; at < utf8.size(); ++at) {
        if (utf8[at] != '"')
            continue;
        lines.append(utf8.data() + from, at + 1 - from);
        lines += '"';
        from = at + 1;
    }
    lines.append(utf8.data() + from, utf8.size() - from);
    lines += '"';
}

// As Amount::toText writes it: whole units, and the decimals without
// trailing zeros.
void CsvRowWriter::appendAmount(qint64 units, QByteArray& lines)
{
    const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    if (units < 0)
        lines += '-';
    appendDigits(magnitude / quint64(Amount::UnitsPerWhole), lines);
    quint64 fraction = magnitude % quint64(Amount::UnitsPerWhole);
    if (fraction == 0)
        return;
    char digits[Amount::Decimals];
    int length = Amount::Decimals;
    for (int at = Amount::Decimals - 1; at >= 0; --at) {
        digits[at] = char('0' + fraction % 10);
        fraction /= 10;
    }
    while (digits[length - 1] == '0')
        --length;
    lines += '.';
    lines.append(digits, length);
}

void CsvRowWriter::appendDate(qint64 julianDay, QByteArray& lines)
{
    if (julianDay != m_lastDay) {
        m_lastDay = julianDay;
        m_lastDate = DateToText(QDate::fromJulianDay(julianDay)).toLatin1();
    }
    lines += m_lastDate;
}
