#pragma once

#include <QDialog>

class ActiveLabel;
class QLabel;

// Who made the program, with a link to the maker's web site. Run modally
// over the main menu; it has no buttons and closes by its close box.
class frmAbout : public QDialog {
    Q_OBJECT

public:
    static constexpr int FormWidth = 3870;
    static constexpr int FormHeight = 3195;
    static constexpr const char* Caption = "Tandrel";
    static constexpr const char* ProgrammerLine = "Programmed by the Tandrel development team";
    static constexpr const char* Notice =
        "This program is the property of Tandrel and is protected by copyright law. "
        "Copying or passing it on, in whole or in part, without Tandrel's written "
        "permission is not allowed.";

    explicit frmAbout(QWidget* parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Label1_MouseMove();
    void Label1_Click();

    QLabel* Image1;
    ActiveLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
};
