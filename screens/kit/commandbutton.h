#pragma once

class QPushButton;

// Makes a command button take Enter as well as Space while it has the
// focus, without making it a default button: Enter typed in a box of the
// same window still presses nothing.
void pressOnEnter(QPushButton* button);
