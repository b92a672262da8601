/*
 * Collects digits typed outside text boxes into one string and emits it as a scan on Enter. The
 * filter hears the whole application, so it first drops events for other windows or during a modal
 * dialog. A text box with the focus ends any gathering.
 */
#include "scanreader.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

ScanReader::ScanReader(QWidget* window) : QObject(window), m_window(window)
{
    // Keys go to whichever widget has the focus, and a list's own keyboard
    // search takes digits before its window sees them: the reader watches
    // the keys on their way in.
    qApp->installEventFilter(this);
}

ScanReader::~ScanReader()
{
    qApp->removeEventFilter(this);
}

bool ScanReader::takesText(const QWidget* focus) const
{
    if (!focus)
        return false;
    // A fixed list cannot take typed text, so its digits still belong to the scan.
    if (const auto* combo = qobject_cast<const QComboBox*>(focus))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus)
           || qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
}

bool ScanReader::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_window || !watched->isWidgetType())
        return false;
    const auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != m_window || QApplication::activeModalWidget())
        return false;
    if (takesText(QApplication::focusWidget())) {
        m_digits.clear();
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // The keypad flag is masked out, so keypad digits count too.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && text.size() == 1 && text[0] >= u'0' && text[0] <= u'9') {
        m_digits += text;
        return true;
    }
    if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_digits.isEmpty()) {
        // Emptied before the signal, so the next scan starts fresh whatever a slot does.
        const QString digits = std::exchange(m_digits, QString());
        emit scanned(digits);
        return true;
    }
    // Enter with nothing gathered also ends here and reaches its widget.
    m_digits.clear();
    return false;
}
