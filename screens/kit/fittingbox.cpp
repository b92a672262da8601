/*
 * Shrinks a line edit's font until its text fits and, where even the smallest font is too wide,
 * lays an ellipsis label over the right end. A text change runs refit(), which picks font and
 * tooltip and records whether the text is cut; the filtered focus, resize and show events run
 * placeMark(), which reads that record.
 */
#include "fittingbox.h"

#include "fittingtext.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

void FittingBox::apply(QLineEdit* box)
{
    new FittingBox(box);
}

FittingBox::FittingBox(QLineEdit* box) : QObject(box), m_box(box), m_mark(new QLabel(QString(More), box))
{
    // Read before the first refit(), which may put the full text in its place.
    m_ownToolTip = box->toolTip();
    m_mark->setObjectName(QStringLiteral("moreMark"));
    m_mark->setAlignment(Qt::AlignCenter);
    m_mark->setAutoFillBackground(true);
    m_mark->setBackgroundRole(QPalette::Base);
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_mark->hide();
    connect(box, &QLineEdit::textChanged, this, &FittingBox::refit);
    box->installEventFilter(this);
    refit();
}

bool FittingBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Show:
            placeMark();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FittingBox::refit()
{
    const QString text = m_box->text();
    const FittingText::Fitted fitted = FittingText::fitted(m_box, text);
    if (m_box->font() != fitted.font)
        m_box->setFont(fitted.font);
    m_cut = !fitted.whole;
    m_box->setToolTip(m_cut ? text : m_ownToolTip);
    placeMark();
}

void FittingBox::placeMark()
{
    const bool shown = m_cut && !m_box->hasFocus();
    if (shown) {
        QFont bold = m_box->font();
        bold.setBold(true);
        m_mark->setFont(bold);
        // With a frame, a box 100 wide and an ellipsis 10 wide, the mark is 14 wide and starts at
        // 100 - 2 - 14 = 84.
        const int width = QFontMetrics(bold).horizontalAdvance(QString(More)) + 4;
        const int frame = m_box->hasFrame() ? 2 : 0;
        m_mark->setGeometry(m_box->width() - frame - width, frame, width, m_box->height() - 2 * frame);
        m_mark->raise();
    }
    m_mark->setVisible(shown);
}
