#pragma once

// Makes "&" in captions give access keys (Alt with the letter) on every
// platform; some platform themes leave them off. Alt with a letter that no
// control takes does nothing: it types nothing into the box with the focus.
// Call once the application exists.
void enableAccessKeys();
