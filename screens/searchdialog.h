#pragma once

#include "searchfilter.h"

#include <QDialog>
#include <QList>
#include <QPoint>

#include <optional>
#include <span>

class QLineEdit;
class QPushButton;
class QRadioButton;
class RecordScreen;

// One option of a search dialog: the button, its caption, and the column it
// compares with the typed value.
struct SearchOption {
    const char* name;
    const char* caption;
    const char* column;
    SearchValueKind kind;
};

// Where the rows of a search dialog stand, in twips from its top.
struct SearchDialogPlaces {
    int optionRowStep = 390;
    int optionHeight = 330;
    int criteriaTop;  // the caption above the value box
    int boxTop;       // the value box
    int okTop;
};

// What a search dialog does with a number or date that fails its test.
enum class FailedValue {
    Refuse,        // a message; the dialog stays open for the correction
    MatchNothing,  // a filter no row satisfies, which the screen answers
};

// What differs between the search dialogs: the form's name, size (twips)
// and place, its options in the order OK tests them (the last one also
// stands for no option selected), how many options a row holds, the
// caption above the value box, an optional hint at the right above it, the
// order the focus takes through the options (indexes into the options;
// empty: their own order) and the answer to a value that fails its test.
struct SearchDialogDesign {
    const char* formName;
    int width;
    int height;
    std::optional<QPoint> position;  // nothing: where the system puts it
    std::span<const SearchOption> options;
    int optionsPerRow;
    SearchDialogPlaces places;
    const char* criteriaName;
    const char* criteriaCaption;
    const char* hint = nullptr;  // named Label1
    std::span<const int> optionTabOrder = {};
    FailedValue failedValue = FailedValue::Refuse;
};

// A search dialog: one option and a value, handed to the record screen as a
// record-set filter. Closing the dialog by its close box hands nothing over.
class SearchDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* NumberMessage = "Enter a Valid Number to Search ! ";
    static constexpr const char* DateMessage = "Enter a Valid Date to Search ! (MM/DD/YYYY)";

    SearchDialog(const SearchDialogDesign& design, RecordScreen& screen, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeOptions(const SearchDialogDesign& design);
    void placeValueRows(const SearchDialogDesign& design);
    void chainTabOrder(const SearchDialogDesign& design);
    const SearchOption& chosenOption() const;
    void OK();

    RecordScreen& m_screen;
    std::span<const SearchOption> m_options;
    FailedValue m_failedValue;
    QList<QRadioButton*> m_buttons;  // in the order of the options
    QLineEdit* txtCriteria;
    QPushButton* cmdOK;
};
