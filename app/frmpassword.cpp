/*
 * Checks the typed old password against the stored one and, when it matches and the new one was
 * typed the same twice, stores the new one. OK runs the sequence: bring the menu back, open the
 * password store, compare, store, wipe, close. A failure to open or to store leaves the dialog up
 * with its texts, while a success, a wrong old password or a mismatch ends in close(). Closing
 * runs the menu callback once more, so the callback has to bear being run twice, and the deletion
 * that follows wipes the boxes.
 */
#include "frmpassword.h"

#include "blanks.h"
#include "commandbutton.h"
#include "fonts.h"
#include "messageseam.h"
#include "passwordbox.h"
#include "programwindow.h"
#include "secretmemory.h"
#include "settings.h"
#include "shoppassword.h"
#include "twipsrect.h"
#include "typedpassword.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Three rows of a label and its box, then the button under the boxes.
constexpr int LabelLeft = 120;
constexpr int LabelWidth = 1860;
constexpr int LabelHeight = 255;
constexpr int BoxLeft = 2040;
constexpr int BoxWidth = 1935;
constexpr int BoxHeight = 315;
constexpr int FirstRowTop = 240;
constexpr int RowSpacing = 480;
// In twips like the rest; its right edge, 2880 + 1095 = 3975, is that of the boxes, 2040 + 1935.
constexpr QRect ButtonRect(2880, 1800, 1095, 375);

QLabel* rowLabel(const char* name, const char* caption, int row, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(Fonts::sansSerif(Fonts::DefaultPointSize, true));
    // Centres the label on its box: (315 - 255) / 2 = 30, so row 1 has its box at 720 and its
    // label at 750.
    const int top = FirstRowTop + row * RowSpacing + (BoxHeight - LabelHeight) / 2;
    label->setGeometry(twipsRect(LabelLeft, top, LabelWidth, LabelHeight));
    return label;
}

QLineEdit* rowBox(const char* name, int row, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    makePasswordBox(box, frmPassword::PasswordMaxLength);
    box->setGeometry(twipsRect(BoxLeft, FirstRowTop + row * RowSpacing, BoxWidth, BoxHeight));
    return box;
}
}  // namespace

frmPassword::frmPassword(std::function<void()> showMenu, QWidget* parent)
    : QWidget(parent, ProgramWindow::FixedDialog),
      m_showMenu(std::move(showMenu))
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowIcon(ProgramWindow::icon());
    setWindowTitle(QLatin1String(Caption));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsSize(FormWidth, FormHeight));
    setFont(Fonts::sansSerif(Fonts::DefaultPointSize, false));

    Label1 = rowLabel("Label1", "Old Password:", 0, this);
    txtOldPass = rowBox("txtOldPass", 0, this);
    Label2 = rowLabel("Label2", "New Password:", 1, this);
    txtNewPass = rowBox("txtNewPass", 1, this);
    Label3 = rowLabel("Label3", "Re Enter Password:", 2, this);
    txtReEnterPass = rowBox("txtReEnterPass", 2, this);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    pressOnEnter(cmdOK);
    cmdOK->setGeometry(twipsRect(ButtonRect.x(), ButtonRect.y(), ButtonRect.width(), ButtonRect.height()));

    // Each call puts its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(txtOldPass, txtNewPass);
    setTabOrder(txtNewPass, txtReEnterPass);
    setTabOrder(txtReEnterPass, cmdOK);
    txtOldPass->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &frmPassword::cmdOK_Click);
}

frmPassword::~frmPassword()
{
    // The boxes are child widgets, which QWidget's destructor deletes after this body, so they can
    // still be read here.
    for (QLineEdit* box : {txtOldPass, txtNewPass, txtReEnterPass})
        wipeTypedPassword(box);
}

void frmPassword::cmdOK_Click()
{
    // The menu comes back first, whatever happens next.
    if (m_showMenu)
        m_showMenu();

    ShopPassword password;
    ConnectionSettings settings = AppSettings::connection();
    const Outcome opened = password.open(settings);
    if (!opened.ok()) {
        password.close();
        SecretMemory::wipe(settings.password);
        MessageSeam::showError(this, opened.error());
        return;
    }
    // Copies of the boxes' texts that are not shared with the boxes (the
    // trimmed ones) are wiped here; the boxes' own when the dialog goes.
    QString oldPassword = TrimBlanks(txtOldPass->text());
    QString newPassword = TrimBlanks(txtNewPass->text());
    // Captures by reference, so it wipes the variables themselves and not copies of them.
    const auto wipeCopies = [&] {
        password.close();
        SecretMemory::wipe(settings.password);
        SecretMemory::wipe(oldPassword);
        SecretMemory::wipe(newPassword);
    };
    // Compares the texts as typed, before trimming: "abc" and "abc " count as different. Two empty
    // boxes do not confirm anything.
    const bool newConfirmed = txtNewPass->text() == txtReEnterPass->text() && !txtNewPass->text().isEmpty();
    if (!password.matches(oldPassword)) {
        MessageSeam::show(this, QLatin1String(InvalidOldPasswordMessage), MessageSeam::Buttons::Ok,
                          MessageSeam::Icon::Information);
    } else if (newConfirmed) {
        if (const Outcome stored = password.store(newPassword); !stored.ok()) {
            wipeCopies();
            MessageSeam::showError(this, stored.error());
            return;
        }
    } else {
        // newPassword goes before its box is wiped, as it may share the box's characters when
        // there was nothing to trim. Both come before the message, which may stay up for a while.
        SecretMemory::wipe(newPassword);
        wipeTypedPassword(txtNewPass);
        wipeTypedPassword(txtReEnterPass);
        MessageSeam::show(this, QLatin1String(MismatchMessage), MessageSeam::Buttons::Ok,
                          MessageSeam::Icon::Information);
    }
    wipeCopies();
    close();
}

void frmPassword::closeEvent(QCloseEvent* event)
{
    // Reached from OK and from the window's own close button, where this is the one call that
    // brings the menu back.
    if (m_showMenu)
        m_showMenu();
    QWidget::closeEvent(event);
}
