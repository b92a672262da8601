/*
 * Sends messages and dialogs through one place where a handler can answer instead of the user. The
 * error functions build their text from a DataError and go through show(), which packs a Message
 * for the handler if one is set, else for a real modal box. execDialog() makes the same choice for
 * dialogs. Both handlers are program-wide state, empty until set.
 */
#include "messageseam.h"

#include <QDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace {
MessageSeam::MessageHandler& messageHandler()
{
    // Built on first use, so a handler can be set even while other statics are still being
    // initialised.
    static MessageSeam::MessageHandler instance;
    return instance;
}

MessageSeam::DialogHandler& dialogHandler()
{
    static MessageSeam::DialogHandler instance;
    return instance;
}

MessageSeam::Answer showRealBox(QWidget* parent, const MessageSeam::Message& message)
{
    QMessageBox box(parent);
    box.setWindowTitle(message.title);
    box.setText(MessageSeam::shownText(message.text));
    // Plain text keeps a "<" in a message from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(message.icon == MessageSeam::Icon::Information ? QMessageBox::Information
                                                                 : QMessageBox::NoIcon);
    if (message.buttons == MessageSeam::Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(message.defaultButton == MessageSeam::Answer::No ? QMessageBox::No
                                                                               : QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.setWindowModality(Qt::ApplicationModal);
    const int pressed = box.exec();
    // Anything but Yes, such as closing the box with Escape, counts as No.
    if (message.buttons == MessageSeam::Buttons::YesNo)
        return pressed == QMessageBox::Yes ? MessageSeam::Answer::Yes : MessageSeam::Answer::No;
    return MessageSeam::Answer::Ok;
}
}  // namespace

MessageSeam::Answer MessageSeam::show(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                                      std::optional<Answer> defaultButton)
{
    const Answer firstButton = buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    const Message message{text, buttons, icon, QString::fromLatin1(Title), defaultButton.value_or(firstButton)};
    // The handler gets the text as passed in; the word joiners are added only for the real box.
    if (messageHandler())
        return messageHandler()(message);
    return showRealBox(parent, message);
}

QString MessageSeam::shownText(const QString& text)
{
    // The line breaker may part "Rs." from the digits after it; a word
    // joiner, which shows nothing, keeps an amount on one line.
    static const QRegularExpression currency(QStringLiteral("Rs\\.(?=[0-9-])"));
    // "Rs.500" gets the joiner before the 5, while "Rs. 500" stays as it is; the lookahead leaves
    // the digit in place.
    return QString(text).replace(currency, QStringLiteral("Rs.\u2060"));
}

QString MessageSeam::errorText(const DataError& error)
{
    // Number 7, "Disk full" and headline "Not saved" give the lines "Not saved", "7:" and "Disk
    // full".
    const QString numbered = QString::number(error.number) + QStringLiteral(":\r\n") + error.description;
    return error.headline.isEmpty() ? numbered : error.headline + QStringLiteral("\r\n") + numbered;
}

void MessageSeam::showError(QWidget* parent, const DataError& error)
{
    show(parent, errorText(error), Buttons::Ok, Icon::Information);
}

void MessageSeam::showSlipOrError(QWidget* parent, const DataError& error)
{
    // An invalid argument shows its description alone, without number or headline.
    if (error.number == ErrorNumber::InvalidArgument)
        show(parent, error.description);
    else
        showError(parent, error);
}

void MessageSeam::showPlainError(QWidget* parent, const DataError& error)
{
    show(parent, errorText(error), Buttons::Ok, Icon::None);
}

int MessageSeam::execDialog(QDialog& dialog)
{
    // With a handler set, its result stands for the dialog's and exec() is not called here.
    if (dialogHandler())
        return dialogHandler()(dialog);
    return dialog.exec();
}

void MessageSeam::setMessageHandler(MessageHandler handler)
{
    messageHandler() = std::move(handler);
}

void MessageSeam::setDialogHandler(DialogHandler handler)
{
    dialogHandler() = std::move(handler);
}
