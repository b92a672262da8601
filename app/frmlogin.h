#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The log-on dialog the program starts on. A right password opens the main
// menu and closes the dialog; closing it without a log-on ends the program.
class frmLogin : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* Caption = "Kelmora DB    -Tandrel";
    static constexpr const char* WrongPasswordMessage = "Invalid Old Password. Action Cancelled !";
    static constexpr int PasswordMaxLength = 12;

    explicit frmLogin(std::function<void()> openMainMenu, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LogOn();

    std::function<void()> m_openMainMenu;
    bool m_loggedOn = false;
    bool m_connecting = false;
    QLabel* Label1;
    QLineEdit* txtLoginPass;
    QPushButton* cmdLogin;
};
