/*
 * Folds text for comparison regardless of case, by a quick loop for pure ASCII and through ICU for
 * the rest. Both paths write into the caller's buffer, which must not be what the text views, as
 * it is resized first.
 */
#include "casefolding.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace {
bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar character) { return character.unicode() < 0x80; });
}
}  // namespace

void CaseFolding::fold(QStringView text, QString& into)
{
    // Default folding changes only A to Z within ASCII, one unit for one, so this shortcut agrees
    // with ICU.
    if (isAscii(text)) {
        into.resize(text.size());
        QChar* out = into.data();
        for (const QChar character : text) {
            const char16_t code = character.unicode();
            *out++ = QChar(code >= u'A' && code <= u'Z' ? char16_t(code - u'A' + u'a') : code);
        }
        return;
    }
    // A full folding is at most three units for one.
    into.resize(std::max<qsizetype>(text.size() * 3, 1));
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strFoldCase(reinterpret_cast<UChar*>(into.data()), int32_t(into.size()),
                      reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) {
        // Unpaired surrogates and the like: each unit folded on its own.
        into.resize(text.size());
        for (qsizetype at = 0; at < text.size(); ++at)
            into[at] = QChar(char16_t(QChar::toCaseFolded(char32_t(text[at].unicode()))));
        return;
    }
    // Cuts the buffer to the units written: "Straße" has 6, gets room for 18 and folds to the 7 of
    // "strasse".
    into.resize(length);
}

QString CaseFolding::folded(QStringView text)
{
    QString result;
    fold(text, result);
    return result;
}
