#pragma once

#include <functional>

// Loads and shows one of the record screens. The screen keeps
// showFreshMenu and runs it for its Back: it builds and shows a new main
// menu. The caller (the menu) closes itself afterwards.
void openCustomerScreen(std::function<void()> showFreshMenu);
void openEmployeeScreen(std::function<void()> showFreshMenu);
void openExpenditureScreen(std::function<void()> showFreshMenu);
