/*
 * Takes over message boxes, dialogs and exit requests while the object lives, drawing replies from
 * queues that answerNext() and driveNextDialog() fill beforehand.
 */
#include "messagerecorder.h"

#include "programexit.h"

#include <QDialog>

MessageRecorder::MessageRecorder()
{
    MessageSeam::setMessageHandler([this](const MessageSeam::Message& message) {
        messages << message;
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return message.defaultButton;
    });
    MessageSeam::setDialogHandler([this](QDialog& dialog) {
        dialogs << dialog.objectName();
        if (m_drivers.isEmpty())
            return int(QDialog::Rejected);
        // The driver leaves the queue before it runs, so a dialog it opens itself gets the next
        // one.
        return m_drivers.takeFirst()(dialog);
    });
    ProgramExit::setHandler([this] { ++exitRequests; });
}

// The handlers capture this object's address, so they must not outlive it.
MessageRecorder::~MessageRecorder()
{
    MessageSeam::setMessageHandler({});
    MessageSeam::setDialogHandler({});
    ProgramExit::setHandler({});
}

void MessageRecorder::answerNext(MessageSeam::Answer answer)
{
    m_answers << answer;
}

void MessageRecorder::driveNextDialog(std::function<int(QDialog&)> driver)
{
    m_drivers << std::move(driver);
}

QStringList MessageRecorder::texts() const
{
    QStringList result;
    for (const MessageSeam::Message& message : messages)
        result << message.text;
    return result;
}

void MessageRecorder::clear()
{
    // Answers and drivers still queued are kept.
    messages.clear();
    dialogs.clear();
    exitRequests = 0;
}
