#pragma once

#include <QString>
#include <QStringView>

// Full Unicode case folding, as the Unicode Character Database states it
// (its common and full mappings, through ICU): "STRASSE" and "Straße" fold
// alike, the Turkish dotted capital "İ" folds to "i" and a combining dot,
// so "ali" is found in "ALİ Yılmaz"; letters beyond the first 65,536 fold
// too. Texts are compared folded wherever the operator searches them.
namespace CaseFolding {
QString folded(QStringView text);
// The same into a buffer that keeps its room between calls: a search folds
// every row's text.
void fold(QStringView text, QString& into);
}  // namespace CaseFolding
