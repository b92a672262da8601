#include "accesskeys.h"

#include <QtGui/qtguiglobal.h>

// Qt's own switch for mnemonics, exported by Qt Gui but not declared in a
// public header.
Q_GUI_EXPORT void qt_set_sequence_auto_mnemonic(bool enabled);

void EnableAccessKeys()
{
    qt_set_sequence_auto_mnemonic(true);
}
