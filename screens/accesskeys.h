#pragma once

// Makes "&" in captions give access keys (Alt with the letter) on every
// platform; some platform themes leave them off.
void EnableAccessKeys();
