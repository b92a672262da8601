#pragma once

#include <QByteArray>
#include <QString>

// Texts that hold a password, overwritten before their memory goes back.
namespace SecretText {
// Overwrites the text's characters with zeros and leaves it empty. A text
// that shares its characters with other copies (or a literal) gets a copy of
// its own first, so only the last holder of a buffer wipes it: release or
// wipe the other copies first.
void wipe(QString& text);
void wipe(QByteArray& bytes);
}  // namespace SecretText
