// The CSV field writer, read back by a small RFC 4180 reader: texts come
// back exactly without the formula guard, and with it differ only by the
// guard's apostrophes; amounts and numbers come back as their plain text.

#include "csvexport.h"
#include "fuzzcheck.h"

#include <QtEndian>

namespace {
// One record without its line end: fields split at commas, a field in
// double quotes read up to its closing quote, "" standing for one.
std::optional<QStringList> readRecord(const QString& line)
{
    QStringList fields;
    qsizetype at = 0;
    while (true) {
        QString field;
        if (at < line.size() && line[at] == u'"') {
            ++at;
            while (true) {
                if (at >= line.size())
                    return std::nullopt;
                if (line[at] == u'"') {
                    if (at + 1 < line.size() && line[at + 1] == u'"') {
                        field += u'"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += line[at++];
            }
            if (at < line.size() && line[at] != u',')
                return std::nullopt;
        } else {
            while (at < line.size() && line[at] != u',') {
                if (line[at] == u'"' || line[at] == u'\r' || line[at] == u'\n')
                    return std::nullopt;
                field += line[at++];
            }
        }
        fields << field;
        if (at >= line.size())
            return fields;
        ++at;  // the comma
    }
}

// Whether `guarded` is `text` with apostrophes put in.
bool onlyApostrophesAdded(const QString& text, const QString& guarded)
{
    qsizetype at = 0;
    for (const QChar character : guarded) {
        if (at < text.size() && character == text[at])
            ++at;
        else if (character != u'\'')
            return false;
    }
    return at == text.size();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList texts = fuzzTexts(data, size);
    for (const CsvExport::FormulaGuard guard : {CsvExport::FormulaGuard::Off, CsvExport::FormulaGuard::On}) {
        QStringList fields;
        for (const QString& text : texts)
            fields << CsvExport::field(FieldValue::text(text), guard);
        const QString line = fields.join(u',');
        const std::optional<QStringList> read = readRecord(line);
        FUZZ_CHECK(read && read->size() == texts.size(), line);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (guard == CsvExport::FormulaGuard::Off)
                FUZZ_CHECK(read->at(i) == texts[i], texts[i] + QStringLiteral(" read back as ") + read->at(i));
            else
                FUZZ_CHECK(onlyApostrophesAdded(texts[i], read->at(i)), texts[i] + QStringLiteral(" read back as ") + read->at(i));
        }
    }

    // The first eight bytes as an amount's units, the next eight as a double.
    if (size >= 8) {
        const qint64 units = qFromLittleEndian<qint64>(data);
        const QString written = CsvExport::field(FieldValue::amount(Amount::fromUnits(units)));
        const Result<Amount> back = Amount::fromDecimalText(written);
        FUZZ_CHECK(back.ok() && back.value().units() == units, written);
    }
    if (size >= 16) {
        const double number = qFromLittleEndian<double>(data + 8);
        const QString written = CsvExport::field(FieldValue::real(number));
        FUZZ_CHECK(!written.startsWith(u'\''), written);
        FUZZ_CHECK(readRecord(written).has_value() && readRecord(written)->size() == 1, written);
    }
    return 0;
}
