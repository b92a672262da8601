#pragma once

#include <QPoint>

class LabelButton;
class LabelButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// What differs between the record screens besides their boxes: the form's
// name, size and place, the statement it opens, where its button rows stand
// and the band across its top.
struct RecordScreenDesign {
    const char* formName;
    const char* caption;
    int width;         // twips
    int height;        // twips
    QPoint position;   // twips
    const char* statement;
    int buttonsTop;    // twips: the upper row of label buttons
    const char* bandName;
    int bandHeight;    // twips
};

// The controls every record screen has, as placed on its form. The screen
// wires them; nothing here reacts to the operator.
struct RecordScreenControls {
    LabelButtonGroup* buttons = nullptr;
    QGroupBox* framSearch = nullptr;
    QPushButton* cmdCriteria = nullptr;
    QPushButton* cmdNormalize = nullptr;
    QLabel* lblSearchStatus = nullptr;
    QLineEdit* txtRecordNo = nullptr;

    // The label button whose label has this name; null for another name.
    LabelButton* labelButton(const char* labelName) const;
};

namespace RecordScreenLayout {
// Sizes, places and colours the form, then builds the common controls on
// it: the band across its top and the frame along its edge, the upper row
// of label buttons (Add, Update, Delete, Report) over the lower one (First,
// Previous, Next, Last) with Back and Exit at the ends, and at the bottom
// the search frame with Criteria and Normalize and the status box with the
// record number.
RecordScreenControls build(QWidget* form, const RecordScreenDesign& design);
}  // namespace RecordScreenLayout
