#pragma once

#include <QtGlobal>

#include <functional>

// Loads and shows one of the record screens. The screen keeps
// showFreshMenu and runs it for its Back: it builds and shows a new main
// menu. The caller (the menu) closes itself afterwards.
void openCustomerScreen(std::function<void()> showFreshMenu);
void openEmployeeScreen(std::function<void()> showFreshMenu);
void openExpenditureScreen(std::function<void()> showFreshMenu);

// The order screen narrowed to the order of this receipt number, whose
// Back runs back (the day book's way to its orders); false when the screen
// could not load.
bool openOrderScreen(qint64 receiptNo, std::function<void()> back);
