#pragma once

#include "messageseam.h"

#include <QList>
#include <QStringList>

#include <functional>

class QDialog;

// Records every message box and modal dialog while it lives and answers
// them: queued answers first, otherwise with the box's default button, as
// Enter would.
// Dialogs run the queued drivers in turn; with none queued a dialog is
// recorded and rejected. Requests to end the program are counted.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void answerNext(MessageSeam::Answer answer);
    void driveNextDialog(std::function<int(QDialog&)> driver);

    QList<MessageSeam::Message> messages;
    QStringList dialogs;  // objectNames of the dialogs run
    int exitRequests = 0;

    QStringList texts() const;
    void clear();

private:
    QList<MessageSeam::Answer> m_answers;
    QList<std::function<int(QDialog&)>> m_drivers;
};
