#include "accesskeys.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QtGui/qtguiglobal.h>

// Qt's own switch for mnemonics, exported by Qt Gui but not declared in a
// public header.
Q_GUI_EXPORT void qt_set_sequence_auto_mnemonic(bool enabled);

namespace {
// An access key that a control takes never reaches a box as a key press;
// one that no control takes would otherwise be typed as its letter.
class UnusedAccessKeyFilter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && takesText(watched)
            && isAccessKey(*static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    static bool takesText(const QObject* object)
    {
        return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object)
               || qobject_cast<const QPlainTextEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
    }

    static bool isAccessKey(const QKeyEvent& key)
    {
        // Alt with Control is AltGr on some keyboards: a character of its own.
        const Qt::KeyboardModifiers modifiers = key.modifiers();
        if (!modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::ControlModifier))
            return false;
        return !key.text().isEmpty() && key.text().front().isPrint();
    }
};
}  // namespace

void enableAccessKeys()
{
    qt_set_sequence_auto_mnemonic(true);
    static UnusedAccessKeyFilter* filter = nullptr;
    if (!filter && QCoreApplication::instance()) {
        filter = new UnusedAccessKeyFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}
