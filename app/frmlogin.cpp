#include "frmlogin.h"

#include "blanks.h"
#include "commandbutton.h"
#include "datasourceregistry.h"
#include "fonts.h"
#include "messageseam.h"
#include "passwordbox.h"
#include "programexit.h"
#include "programwindow.h"
#include "secretmemory.h"
#include "serverreach.h"
#include "settings.h"
#include "shoppassword.h"
#include "twipsrect.h"
#include "typedpassword.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {
constexpr int FormWidth = 3135;
constexpr int FormHeight = 1455;

QFont boldFont()
{
    return Fonts::sansSerif(Fonts::DefaultPointSize, true);
}
}  // namespace

frmLogin::frmLogin(std::function<void()> openMainMenu, QWidget* parent)
    : QDialog(parent, ProgramWindow::FixedDialog),
      m_openMainMenu(std::move(openMainMenu)),
      Label1(new QLabel(QStringLiteral("Password:"), this)),
      txtLoginPass(new QLineEdit(this)),
      cmdLogin(new QPushButton(QStringLiteral("&Log On"), this))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QLatin1String(Caption));
    setFixedSize(twipsSize(FormWidth, FormHeight));
    setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(boldFont());
    Label1->setGeometry(twipsRect(120, 180, 975, 255));

    txtLoginPass->setObjectName(QStringLiteral("txtLoginPass"));
    makePasswordBox(txtLoginPass, PasswordMaxLength);
    txtLoginPass->setGeometry(twipsRect(1140, 120, 1815, 315));

    cmdLogin->setObjectName(QStringLiteral("cmdLogin"));
    cmdLogin->setFont(boldFont());
    cmdLogin->setGeometry(twipsRect(1140, 600, 1215, 375));
    // Enter in the password box must not log on: no button is the default.
    cmdLogin->setAutoDefault(false);
    cmdLogin->setDefault(false);
    pressOnEnter(cmdLogin);

    setTabOrder(txtLoginPass, cmdLogin);
    txtLoginPass->setFocus();

    connect(cmdLogin, &QPushButton::clicked, this, &frmLogin::LogOn);
}

void frmLogin::LogOn()
{
    if (m_connecting)
        return;
    ConnectionSettings settings = AppSettings::connection();
    // The server is tried away from the window, which repaints and keeps
    // what is typed meanwhile; Log On waits until the try has ended.
    m_connecting = true;
    cmdLogin->setEnabled(false);
    Outcome opened = ServerReach::tryConnecting(settings, [] { QCoreApplication::processEvents(); });
    m_connecting = false;
    cmdLogin->setEnabled(true);
    if (!isVisible()) {
        SecretMemory::wipe(settings.password);
        return;  // closed while the server was tried
    }
    ShopPassword password;
    if (opened.ok())
        opened = password.open(settings);
    if (!opened.ok()) {
        password.close();
        SecretMemory::wipe(settings.password);
        // On a computer not set up yet the terminal says what to do as well.
        const DataError error = DataSourceRegistry::withSetupAdvice(opened.error(), settings.dataSourceName);
        if (error != opened.error())
            std::fprintf(stderr, "kelmora: %s\n", qPrintable(error.description));
        MessageSeam::showError(this, error);
        return;
    }
    bool matched = false;
    {
        QString typed = TrimBlanks(txtLoginPass->text());
        matched = password.matches(typed);
        // A password kept in clear by an older database is hashed now;
        // should that fail, the log-on stands and the next one tries again.
        if (matched && password.isPlainText())
            (void)password.store(typed);
        SecretMemory::wipe(typed);
    }
    // The connection holds the settings' password until it closes.
    password.close();
    SecretMemory::wipe(settings.password);
    if (!matched) {
        MessageSeam::show(this, QLatin1String(WrongPasswordMessage), MessageSeam::Buttons::Ok,
                          MessageSeam::Icon::Information);
        wipeTypedPassword(txtLoginPass);
        return;
    }
    wipeTypedPassword(txtLoginPass);

    m_loggedOn = true;
    if (m_openMainMenu)
        m_openMainMenu();
    close();
}

void frmLogin::done(int result)
{
    QDialog::done(result);
    if (!m_loggedOn)
        ProgramExit::now();
}

void frmLogin::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the dialog: only the close box does.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
