/*
 * Reads and writes the receipt section of the settings file under two fixed keys. Reading starts
 * from the defaults, takes over what the file holds and returns a refusal at the first value it
 * does not know. Writing checks the copies before it touches the file, so a refused call changes
 * nothing there.
 */
#include "receiptsettings.h"

#include "settings.h"

#include <QSettings>

namespace {
constexpr const char* PaperKey = "receipt/paper";
constexpr const char* CopiesKey = "receipt/copies";
// A paper missing here would be stored by write and then refused by read, so a new enumerator has
// to be added to this list as well as to paperText.
constexpr ReceiptSettings::Paper Papers[] = {ReceiptSettings::Paper::A5, ReceiptSettings::Paper::Roll80,
                                             ReceiptSettings::Paper::Roll58};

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
        // Blanks are removed from a copy, so that a refusal still shows the value as it was typed.
        const QString word = QString(value).remove(u' ');
        bool known = false;
        for (const Paper paper : Papers) {
            if (word.compare(paperText(paper), Qt::CaseInsensitive) == 0) {
                result.paper = paper;
                known = true;
            }
        }
        if (!known)
            return AppSettings::refused(settings, QLatin1String(PaperKey), value, QStringLiteral("A5, 80mm or 58mm"));
    }
    if (settings.contains(CopiesKey)) {
        const QString value = settings.value(CopiesKey).toString();
        const QString word = value.trimmed();
        // Compared as text rather than as a number: "01" is refused, and toInt below cannot fail.
        if (word != QLatin1String("1") && word != QLatin1String("2"))
            return AppSettings::refused(settings, QLatin1String(CopiesKey), value,
                                        QStringLiteral("1 (the customer's) or 2 (the customer's and the shop's)"));
        result.copies = word.toInt();
    }
    return result;
}

Outcome ReceiptSettings::write(const ReceiptSettings& receipt)
{
    if (receipt.copies != 1 && receipt.copies != 2)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("A receipt is printed once or twice, not %1 times.").arg(receipt.copies)};
    QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
    settings.setValue(PaperKey, paperText(receipt.paper));
    settings.setValue(CopiesKey, receipt.copies);
    return AppSettings::synced(settings);
}
