#include "typinglimit.h"

#include "boxtext.h"

#include <QLineEdit>

#include <algorithm>

TypingLimit::TypingLimit(QLineEdit* box, int maxLength)
    : QValidator(box), m_box(box), m_maxLength(maxLength), m_textBefore(box->text()),
      m_programLength(m_textBefore.size())
{
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_textBefore = text;
        if (!m_box->isModified())
            m_programLength = text.size();
    });
}

void TypingLimit::apply(QLineEdit* box, int maxLength)
{
    BoxText::takeAnyLength(box);
    box->setValidator(new TypingLimit(box, maxLength));
}

int TypingLimit::of(const QLineEdit* box)
{
    const auto* limit = qobject_cast<const TypingLimit*>(box->validator());
    return limit ? limit->m_maxLength : 0;
}

// The box validates every change of its text. One the program makes
// (setText, clear) starts a fresh undo history, so the box reads as not
// modified while it is validated; such text passes whole. An edit of the
// operator's ends at the cursor with what was typed or pasted; what does not
// fit is cut from there, as a box with a maximum length cuts a paste. Every
// text in the undo history fitted the same bound, so undo is never cut.
QValidator::State TypingLimit::validate(QString& input, int& position) const
{
    if (!m_box->isModified())
        return Acceptable;
    const qsizetype allowed = std::max<qsizetype>(m_maxLength, m_programLength);
    const qsizetype excess = input.size() - allowed;
    if (excess <= 0)
        return Acceptable;
    if (position < excess)
        return Invalid;
    QString fitting = input;
    fitting.remove(position - excess, excess);
    // Nothing of the edit fits (a key typed into a full box): refused, and
    // the box keeps its undo history.
    if (fitting == m_textBefore)
        return Invalid;
    input = fitting;
    position -= int(excess);
    return Acceptable;
}
