/*
 * Builds the screens' fonts and tells Qt which families may stand in for the ones asked for. Both
 * public font functions go through make(), which registers the table before it constructs a QFont.
 * The registration sits in the initialiser of a local static, so repeated calls add nothing more.
 */
#include "fonts.h"

#include <QStringList>

namespace {
constexpr auto SansSerifFamily = "MS Sans Serif";
constexpr auto SerifFamily = "Times New Roman";

struct Substitute {
    const char* family;
    QStringList lookAlikes;  // best first; the first installed one is taken
};

// Liberation Sans has Arial's widths, Liberation Serif those of Times New
// Roman; MS Sans Serif is close to Arial at the sizes the screens use.
const QStringList& sansLookAlikes()
{
    static const QStringList families{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                      QStringLiteral("Arial"), QStringLiteral("Nimbus Sans"),
                                      QStringLiteral("Helvetica")};
    return families;
}

const QStringList& serifLookAlikes()
{
    static const QStringList families{QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                                      QStringLiteral("Nimbus Roman"), QStringLiteral("Times")};
    return families;
}

QFont make(const char* family, QFont::StyleHint hint, qreal pointSize, bool bold)
{
    // Comes first so that the look-alikes are known before the font is matched to an installed
    // family.
    Fonts::installSubstitutes();
    QFont font(QString::fromLatin1(family));
    // The hint steers Qt's choice of a fallback when neither the family nor a look-alike is
    // installed.
    font.setStyleHint(hint);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}
}  // namespace

void Fonts::installSubstitutes()
{
    // The lambda runs when control first passes here; later calls find the static already set.
    // Without it each font made would insert the lists again.
    static const bool installed = [] {
        const Substitute table[] = {
            {SansSerifFamily, sansLookAlikes()},
            {"Microsoft Sans Serif", sansLookAlikes()},
            {"Arial", {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")}},
            {SerifFamily, serifLookAlikes()},
            {"Courier New", {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine")}},
        };
        // Qt tries substitutes in list order, so the order within each row decides which
        // look-alike wins.
        for (const Substitute& substitute : table)
            QFont::insertSubstitutions(QString::fromLatin1(substitute.family), substitute.lookAlikes);
        return true;
    }();
    (void)installed;
}

QFont Fonts::sansSerif(qreal pointSize, bool bold)
{
    return make(SansSerifFamily, QFont::SansSerif, pointSize, bold);
}

QFont Fonts::serif(qreal pointSize, bool bold)
{
    return make(SerifFamily, QFont::Serif, pointSize, bold);
}
