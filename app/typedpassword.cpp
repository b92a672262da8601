#include "typedpassword.h"

#include "secretmemory.h"

#include <QLineEdit>

void wipeTypedPassword(QLineEdit* box)
{
    // The box's own text, shared: once the box lets go of it (setText drops
    // the undo history as well), this is the buffer's last holder.
    QString typed = box->text();
    box->setText(QString());
    SecretMemory::wipe(typed);
}
