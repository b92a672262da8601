/*
 * Builds the screens' fonts from ordered lists of families: Qt uses the first one installed, so
 * the order of a list is its preference. Both typefaces go through one helper, which sets size and
 * weight alike.
 */
#include "fonts.h"

#include <QStringList>

namespace {
QFont make(const QStringList& families, QFont::StyleHint hint, qreal pointSize, bool bold)
{
    QFont font;
    font.setFamilies(families);
    // The hint guides Qt's choice when none of the families is installed.
    font.setStyleHint(hint);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}
}  // namespace

QFont Fonts::sansSerif(qreal pointSize, bool bold)
{
    // Built on the first call and shared by later ones.
    static const QStringList families{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                                      QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                                      QStringLiteral("Arial"), QStringLiteral("Helvetica")};
    return make(families, QFont::SansSerif, pointSize, bold);
}

QFont Fonts::serif(qreal pointSize, bool bold)
{
    static const QStringList families{QStringLiteral("Times New Roman"), QStringLiteral("Nimbus Roman"),
                                      QStringLiteral("Liberation Serif"), QStringLiteral("Times")};
    return make(families, QFont::Serif, pointSize, bold);
}
