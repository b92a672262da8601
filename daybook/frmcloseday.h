#pragma once

#include "dayclose.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Close the Day: for the day shown in the day book, the float the drawer
// opened with, the cash expected, what each method took, a box for the cash
// counted and the difference as it is typed. Close the Day stores the close;
// a day closed already shows its close as it was stored.
class frmCloseDay : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* CountedMessage = "Type the cash counted as a number, 0 or above (1500 or 1500.50).";

    frmCloseDay(const QDate& day, QDateTime at, QWidget* parent = nullptr);

    // Reads the day's figures or its close; false when they could not be
    // read (it has said why).
    bool Load();
    QLineEdit* countedBox() const { return txtCounted; }

signals:
    void closed();

private:
    void cmdClose_Click();
    void showDifference();
    void showFigures(const CloseFigures& figures);
    void showStored(const StoredClose& stored);
    std::optional<Amount> typedCounted() const;

    QDate m_day;
    QDateTime m_at;
    std::optional<CloseFigures> m_figures;
    QLabel* lblFigures = nullptr;
    QLabel* lblDifference = nullptr;
    QLineEdit* txtCounted = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdCancel = nullptr;
};
