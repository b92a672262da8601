#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The change of the shop's password: the old one, the new one twice, OK.
// It is shown beside a hidden main menu, which it shows again when OK is
// pressed and when it is closed. It deletes itself when closed.
class frmPassword : public QWidget {
    Q_OBJECT

public:
    static constexpr int FormWidth = 4185;
    static constexpr int FormHeight = 2655;
    static constexpr int PasswordMaxLength = 12;
    static constexpr const char* Caption = "Change Password";
    static constexpr const char* InvalidOldPasswordMessage = "Invalid Old Password. Action Cancelled !";
    static constexpr const char* MismatchMessage = "Passwords didnot Match. Action Cancelled !";

    explicit frmPassword(std::function<void()> showMenu, QWidget* parent = nullptr);
    // The typed passwords are overwritten when the dialog goes.
    ~frmPassword() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdOK_Click();

    std::function<void()> m_showMenu;
    QLabel* Label1;
    QLineEdit* txtOldPass;
    QLabel* Label2;
    QLineEdit* txtNewPass;
    QLabel* Label3;
    QLineEdit* txtReEnterPass;
    QPushButton* cmdOK;
};
