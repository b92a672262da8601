#pragma once

#include "dataerror.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// The one place every message box and every modal dialog of the program
// passes through. In the running program it shows a real modal box or runs
// the dialog's own event loop; a test installs handlers that record each
// message and answer it, or that drive a dialog and close it.
class MessageSeam {
public:
    static constexpr const char* Title = "Kelmora DB";

    enum class Icon { None, Information };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    struct Message {
        QString text;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QString title;
        Answer defaultButton = Answer::Ok;  // the button Enter presses
    };

    using MessageHandler = std::function<Answer(const Message&)>;
    // Gets the dialog ready to run; returns the dialog's result code.
    using DialogHandler = std::function<int(QDialog&)>;

    // A message box titled "Kelmora DB". Its default button is the one given,
    // or else the first: OK, or Yes of a question.
    static Answer show(QWidget* parent, const QString& text, Buttons buttons = Buttons::Ok,
                       Icon icon = Icon::None, std::optional<Answer> defaultButton = std::nullopt);
    // The error box: number, ":", CR LF, description; information icon, OK.
    // An error's headline, when it has one, is a line of its own above.
    static void showError(QWidget* parent, const DataError& error);
    // The operator's slip (ErrorNumber::InvalidArgument: no such order, a
    // counter that prints no tags) told in its own words; any other failure
    // in the error box.
    static void showSlipOrError(QWidget* parent, const DataError& error);
    // The same text with the OK button only and no icon (a save's own box).
    static void showPlainError(QWidget* parent, const DataError& error);
    static QString errorText(const DataError& error);
    // The text as a real box shows it: the same words, an amount never
    // broken across lines.
    static QString shownText(const QString& text);

    // Runs a dialog modally and returns its result code.
    static int execDialog(QDialog& dialog);

    // Test hooks; an empty handler restores the real boxes and dialogs.
    static void setMessageHandler(MessageHandler handler);
    static void setDialogHandler(DialogHandler handler);
};
