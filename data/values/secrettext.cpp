#include "secrettext.h"

#include <cstring>

void SecretText::wipe(QString& text)
{
    if (!text.isNull()) {
        // data() detaches a shared text; the capacity covers characters
        // left behind by a shortened text. explicit_bzero is never left out
        // as a store to memory about to be freed.
        QChar* characters = text.data();
        explicit_bzero(characters, size_t(text.capacity()) * sizeof(QChar));
    }
    text = QString();
}

void SecretText::wipe(QByteArray& bytes)
{
    if (!bytes.isNull()) {
        char* data = bytes.data();
        explicit_bzero(data, size_t(bytes.capacity()));
    }
    bytes = QByteArray();
}
