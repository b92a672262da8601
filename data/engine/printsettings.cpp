/*
 * Reads and writes one report's section of the settings file, with the report's name as the
 * section and three keys below it. Reading starts from the defaults, replaces what the file sets
 * and stops at the first value it cannot read. Writing removes a key whose value is empty, so that
 * a later read finds the default again. Both use sheetText, so a sheet is recognised by the same
 * word it was written with.
 */
#include "printsettings.h"

#include "settings.h"

#include <QSettings>

namespace {
// Sheet::Report is left out because its text is empty: listed here, an empty paper value in the
// file would pass for it instead of being refused.
constexpr PrintSettings::Sheet Sheets[] = {PrintSettings::Sheet::A3, PrintSettings::Sheet::A4,
                                           PrintSettings::Sheet::A5, PrintSettings::Sheet::Letter,
                                           PrintSettings::Sheet::Legal};

QString keyOf(const QString& report, const char* key)
{
    return report + u'/' + QLatin1String(key);
}
}  // namespace

QString PrintSettings::sheetText(Sheet sheet)
{
    switch (sheet) {
    case Sheet::A3:
        return QStringLiteral("A3");
    case Sheet::A4:
        return QStringLiteral("A4");
    case Sheet::A5:
        return QStringLiteral("A5");
    case Sheet::Letter:
        return QStringLiteral("Letter");
    case Sheet::Legal:
        return QStringLiteral("Legal");
    case Sheet::Report:
        break;
    }
    return {};
}

Result<PrintSettings> PrintSettings::read(const QString& report)
{
    const QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
    PrintSettings result;
    result.printer = settings.value(keyOf(report, "printer")).toString().trimmed();
    const QString paperKey = keyOf(report, "paper");
    if (report != QLatin1String(Receipt) && settings.contains(paperKey)) {
        const QString value = settings.value(paperKey).toString();
        bool known = false;
        for (const Sheet sheet : Sheets) {
            if (value.trimmed().compare(sheetText(sheet), Qt::CaseInsensitive) == 0) {
                result.paper = sheet;
                known = true;
            }
        }
        if (!known)
            return AppSettings::refused(settings, paperKey, value, QStringLiteral("A3, A4, A5, Letter or Legal"));
    }
    const QString askKey = keyOf(report, "print_without_asking");
    // Only an absent key means no by default; a key present with an empty value matches none of
    // the words and is refused.
    if (settings.contains(askKey)) {
        const QString value = settings.value(askKey).toString();
        const QString word = value.trimmed().toLower();
        if (word == QLatin1String("yes") || word == QLatin1String("true") || word == QLatin1String("1"))
            result.withoutAsking = true;
        else if (word != QLatin1String("no") && word != QLatin1String("false") && word != QLatin1String("0"))
            return AppSettings::refused(settings, askKey, value, QStringLiteral("yes or no"));
    }
    // The two values are judged together once both are read: without a dialog nobody can choose a
    // printer, so a yes beside an absent or blank printer is an error.
    if (result.withoutAsking && result.printer.isEmpty())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The setting %1 in %2 asks to print without asking, but %3 names no printer.")
                             .arg(askKey, settings.fileName(), keyOf(report, "printer"))};
    return result;
}

Outcome PrintSettings::write(const QString& report, const PrintSettings& print)
{
    QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
    const auto put = [&](const char* key, const QString& value) {
        if (value.isEmpty())
            settings.remove(keyOf(report, key));
        else
            settings.setValue(keyOf(report, key), value);
    };
    put("printer", print.printer);
    if (report != QLatin1String(Receipt))
        put("paper", sheetText(print.paper));
    // False goes in as an empty text, which removes the key, so no is never written.
    put("print_without_asking", print.withoutAsking ? QStringLiteral("yes") : QString());
    return AppSettings::synced(settings);
}
