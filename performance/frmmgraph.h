#pragma once

#include "amount.h"
#include "performancefigures.h"

#include <QWidget>

#include <functional>

class LabelButton;
class LabelButtonGroup;
class PerformanceChart;
class QLabel;
class QLineEdit;
class WindowDragHandler;

// The performance graph screen, reached from the main menu, which hides
// while it is shown. Update works out the income, salaries, expenditure and
// profit of the period typed in the two date boxes and draws them, Print
// prints the chart, Back shows the menu again and closes the screen. It
// deletes itself when closed.
class frmMGraph : public QWidget {
    Q_OBJECT

public:
    static constexpr int FormWidth = 8700;
    static constexpr int FormHeight = 6810;

    explicit frmMGraph(std::function<void()> showMenu, QWidget* parent = nullptr);

    PerformanceChart* Graph1;
    QLabel* lblBetween;
    QLineEdit* txtDate1;
    QLabel* lblAnd;
    QLineEdit* txtDate2;
    QLabel* Label1;

    // True while Update works out the figures.
    bool isUpdating() const { return m_updating; }

private:
    void lblUpdate_Click();
    void lblPrint_Click();
    void lblBack_Click();
    void Form_MouseMove();

    Amount CalculateIncome();
    Amount CalculateSalary();
    Amount CalculateExpenditure();
    Amount Figure(PerformanceFigure figure);
    void DrawChart(Amount income, Amount salary, Amount expenditure);

    void buildDateLine();
    void buildButtons();

    bool InvalidPeriod = false;
    // The date texts as they stood when Update was pressed: what is typed
    // while the figures are summed changes neither the sums nor the title.
    QString m_firstText;
    QString m_secondText;
    FigurePeriod m_period;
    bool m_updating = false;
    bool m_backWhenUpdated = false;

    std::function<void()> m_showMenu;
    LabelButtonGroup* m_buttons;
    WindowDragHandler* m_dragHandler;
};
