#pragma once

#include "searchfilter.h"

#include <QDialog>
#include <QList>

#include <span>

class QLabel;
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

// What differs between the search dialogs: the form's name and size in
// twips, its options in the order OK tests them (the last one also stands
// for no option selected), and how many options a row holds.
struct SearchDialogDesign {
    const char* formName;
    int width;
    int height;
    std::span<const SearchOption> options;
    int optionsPerRow;
};

// A search dialog: one option and a value, handed to the record screen as a
// record-set filter. A number or date that fails its test is refused with a
// message and the dialog stays open for correction. Closing the dialog by
// its close box hands nothing over.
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
    const SearchOption& chosenOption() const;
    void Search();

    RecordScreen& m_screen;
    std::span<const SearchOption> m_options;
    QList<QRadioButton*> m_buttons;  // in the order of the options
    QLabel* Label1;
    QLineEdit* txtCriteria;
    QPushButton* cmdOK;
};
