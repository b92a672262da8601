#pragma once

// The three summed figures; the profit is worked out from them.
enum class PerformanceFigure { Income, Salary, Expenditure };
