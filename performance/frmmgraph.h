#pragma once

#include "amount.h"
#include "performancefigures.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class LabelButton;
class LabelButtonGroup;
class PerformanceChart;
class QLabel;
class QLineEdit;
class WindowDragHandler;

// The performance graph screen, reached from the main menu, which hides
// while it is shown. Update works out the income, salaries, expenditure and
// profit of the period typed in the two date boxes and draws them, Print
// prints the chart, Back shows the menu again and closes the screen; so does
// a close by the window system. A figure that could not be worked out is
// drawn as not available. It deletes itself when closed.
class frmMGraph : public QWidget {
    Q_OBJECT

public:
    static constexpr int FormWidth = 8700;
    static constexpr int FormHeight = 6810;

    explicit frmMGraph(std::function<void()> showMenu, QWidget* parent = nullptr);
    ~frmMGraph() override;

    PerformanceChart* Graph1;
    QLabel* lblBetween;
    QLineEdit* txtDate1;
    QLabel* lblAnd;
    QLineEdit* txtDate2;
    QLabel* Label1;

    // True while Update works out the figures.
    bool isUpdating() const { return m_updating; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void lblUpdate_Click();
    void lblPrint_Click();
    void lblBack_Click();
    void Form_MouseMove();
    // Closes the screen when Back or a close was asked for while summing.
    bool closeIfAsked();

    // No value: the figure failed, and its error box has been shown.
    using FigureValue = std::optional<Amount>;
    FigureValue CalculateIncome();
    FigureValue CalculateSalary();
    FigureValue CalculateExpenditure();
    FigureValue Figure(PerformanceFigure figure);
    void DrawChart(FigureValue income, FigureValue salary, FigureValue expenditure);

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
    // Set when the screen is deleted: what runs on from an Update under way
    // looks here before it touches the screen.
    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false);

    std::function<void()> m_showMenu;
    LabelButtonGroup* m_buttons;
    WindowDragHandler* m_dragHandler;
};
