/*
 * Reads and writes the one setting that chooses the tag label, kept in the application's INI file.
 * Both directions go through labelText, so the text written is the text recognised on reading.
 */
#include "tagsettings.h"

#include "settings.h"

#include <QSettings>

namespace {
constexpr const char* LabelKey = "tags/label";
// The labels a file may name; None is stored as a missing key instead.
constexpr TagSettings::Label Labels[] = {TagSettings::Label::Label50x25, TagSettings::Label::Roll62};
}  // namespace

QString TagSettings::labelText(Label label)
{
    switch (label) {
    case Label::Label50x25:
        return QStringLiteral("50x25mm");
    case Label::Roll62:
        return QStringLiteral("62mm");
    case Label::None:
        break;
    }
    return QString();
}

Result<TagSettings> TagSettings::read()
{
    const QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
    TagSettings result;
    // A missing key is no error: the result keeps its default, None.
    if (!settings.contains(LabelKey))
        return result;
    // Letter case and blanks aside, as the receipt's paper.
    const QString value = settings.value(LabelKey).toString();
    // "50 x 25 MM" becomes "50x25MM" and matches; value stays untouched for the error message.
    const QString word = QString(value).remove(u' ');
    for (const Label label : Labels) {
        if (word.compare(labelText(label), Qt::CaseInsensitive) == 0)
            result.label = label;
    }
    // The key is present here, so None means that no label matched, an empty value included.
    if (!result.setUp())
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The setting %1 in %2 is \"%3\"; it may be 50x25mm or 62mm.")
                                                           .arg(QLatin1String(LabelKey), settings.fileName(), value)};
    return result;
}

Outcome TagSettings::write(const TagSettings& tags)
{
    QSettings settings(AppSettings::filePath(), QSettings::IniFormat);
    if (tags.setUp())
        settings.setValue(LabelKey, labelText(tags.label));
    else
        settings.remove(LabelKey);
    // Writes the file now, so that status() below reports a failure of this very write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The settings file %1 cannot be written.").arg(settings.fileName())};
    return {};
}
