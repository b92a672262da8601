#pragma once

class QLineEdit;

// Makes a text box a password box: every character shows as "*", and it
// takes at most maxLength characters.
void makePasswordBox(QLineEdit* box, int maxLength);
