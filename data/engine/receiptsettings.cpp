/*
 * Keeps the receipt's paper and copy count in the INI file that AppSettings::filePath() names.
 * Reading is strict: a value that is present but not allowed ends the read with an error, while an
 * absent one leaves the struct's default standing. Writing stores the spelling paperText() gives,
 * the same text reading compares against, so a written paper reads back as itself.
 */
#include "receiptsettings.h"

#include "settings.h"

#include <QSettings>

namespace {
constexpr const char* PaperKey = "receipt/paper";
constexpr const char* CopiesKey = "receipt/copies";
// Reading recognises the papers listed here and no others: one left out would be written by
// write() and then refused by read().
constexpr ReceiptSettings::Paper Papers[] = {ReceiptSettings::Paper::A5, ReceiptSettings::Paper::Roll80,
                                             ReceiptSettings::Paper::Roll58};

// The value is quoted as the file holds it, blanks included. All four texts go into one arg()
// call, so a "%4" inside the value is not taken for a placeholder.
DataError refused(const QSettings& settings, const char* key, const QString& value, const QString& allowed)
{
    return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The setting %1 in %2 is \"%3\"; it may be %4.")
                                                       .arg(QLatin1String(key), settings.fileName(), value, allowed)};
}
}  // namespace

QString ReceiptSettings::paperText(Paper paper)
{
    switch (paper) {
    case Paper::Roll80:
        return QStringLiteral("80mm");
    case Paper::Roll58:
        return QStringLiteral("58mm");
    case Paper::A5:
        break;
    }
    return QStringLiteral("A5");
}

Result<ReceiptSettings> ReceiptSettings::read()
{
    const QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
    ReceiptSettings result;
    if (settings.contains(PaperKey)) {
        // Letter case and blanks aside: "80 mm" and "a5" are meant as written.
        const QString value = settings.value(PaperKey).toString();
        // "80 MM" becomes "80MM" and matches "80mm"; the untouched value is kept for the error
        // text.
        const QString word = QString(value).remove(u' ');
        bool known = false;
        for (const Paper paper : Papers) {
            if (word.compare(paperText(paper), Qt::CaseInsensitive) == 0) {
                result.paper = paper;
                known = true;
            }
        }
        if (!known)
            return refused(settings, PaperKey, value, QStringLiteral("A5, 80mm or 58mm"));
    }
    if (settings.contains(CopiesKey)) {
        const QString value = settings.value(CopiesKey).toString();
        const QString word = value.trimmed();
        // Compared as text, not as a number: "01" and "+1" are refused although toInt() would
        // accept them, and the conversion below cannot fail.
        if (word != QLatin1String("1") && word != QLatin1String("2"))
            return refused(settings, CopiesKey, value, QStringLiteral("1 (the customer's) or 2 (the customer's and the shop's)"));
        result.copies = word.toInt();
    }
    return result;
}

Outcome ReceiptSettings::write(const ReceiptSettings& receipt)
{
    // Checked before the file is opened, so a refused count leaves the stored section as it was.
    if (receipt.copies != 1 && receipt.copies != 2)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("A receipt is printed once or twice, not %1 times.").arg(receipt.copies)};
    QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
    settings.setValue(PaperKey, paperText(receipt.paper));
    settings.setValue(CopiesKey, receipt.copies);
    // setValue() changes only the values in memory; sync() writes them out, and status() tells of
    // a failed write only after it.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The settings file %1 cannot be written.").arg(settings.fileName())};
    return {};
}
