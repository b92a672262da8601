#pragma once

class QLineEdit;

// Empties a password box and overwrites the characters it held; the box
// keeps no undo history of the typing either. Other copies of the box's text
// must be gone first, or only a copy of the characters is overwritten.
void wipeTypedPassword(QLineEdit* box);
