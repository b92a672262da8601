#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

// A box's maximum length as a limit on typing only. QLineEdit's own maximum
// length also cuts what the program sets, so a stored value wider than its
// box would be shown cut and stored back cut by the next save. With this
// limit the program's text is shown whole, and what the operator types or
// pastes never makes the text longer than the limit, or than the text the
// program last set: an over-long stored value can be changed in place.
class TypingLimit final : public QValidator {
    Q_OBJECT

public:
    // Gives the box the limit; the box keeps no maximum length of its own.
    static void apply(QLineEdit* box, int maxLength);
    // The box's typing limit, 0 when it has none.
    static int of(const QLineEdit* box);

    State validate(QString& input, int& position) const override;

private:
    TypingLimit(QLineEdit* box, int maxLength);

    QLineEdit* m_box;
    int m_maxLength;
    QString m_textBefore;           // the text before the edit under test
    qsizetype m_programLength = 0;  // of the text the program last set
};
