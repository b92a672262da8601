#pragma once

#include "activelabel.h"
#include "messagerecorder.h"
#include "recordscreen.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QWidget>

#include <functional>

// Reads and works a record screen or one of its dialogs the way the operator
// does: boxes by name, label buttons and command buttons clicked with the
// mouse.
class RecordScreenProbe {
public:
    explicit RecordScreenProbe(QWidget* screen = nullptr) : m_screen(screen) {}
    void setScreen(QWidget* screen) { m_screen = screen; }

    QLineEdit* box(const QString& name) const
    {
        auto* found = m_screen->findChild<QLineEdit*>(name);
        if (!found)
            qFatal("no box %s", qPrintable(name));
        return found;
    }
    QString text(const QString& name) const { return box(name)->text(); }
    // Whether the operator sees a box's whole text: it fits the box at the
    // box's font, or the box marks that more follows and its tooltip holds
    // the text. Empty when so, else what the box shows.
    QString cutText(const QString& name) const { return cutTextOf(box(name)); }
    static QString cutTextOf(QLineEdit* edit)
    {
        QStyleOptionFrame option;
        option.initFrom(edit);
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        if (QFontMetrics(edit->font()).horizontalAdvance(edit->text()) < contents.width() - 4)
            return {};
        const auto* mark = edit->findChild<QLabel*>(QStringLiteral("moreMark"));
        if (mark && mark->isVisible() && edit->toolTip() == edit->text())
            return {};
        return edit->objectName() + QLatin1String(" cuts ") + edit->text();
    }
    void type(const QString& name, const QString& text) const { box(name)->setText(text); }
    QString recordNumber() const { return text(QStringLiteral("txtRecordNo")); }
    QString status() const { return m_screen->findChild<QLabel*>(QStringLiteral("lblSearchStatus"))->text(); }

    void click(const char* name) const
    {
        if (auto* label = m_screen->findChild<ActiveLabel*>(QLatin1String(name))) {
            QTest::mouseClick(label, Qt::LeftButton);
            return;
        }
        auto* button = m_screen->findChild<QPushButton*>(QLatin1String(name));
        if (!button)
            qFatal("no button %s", name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // In a search dialog: picks the option, types the value, presses OK.
    static void search(QDialog& dialog, const QString& option, const QString& typed)
    {
        dialog.findChild<QRadioButton*>(option)->click();
        dialog.findChild<QLineEdit*>(QStringLiteral("txtCriteria"))->setText(typed);
        dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    }

    // In a search dialog: no option selected at all, the value, OK.
    static void searchWithNoOption(QDialog& dialog, const QString& typed)
    {
        auto* group = dialog.findChild<QButtonGroup*>();
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons())
            button->setChecked(false);
        dialog.findChild<QLineEdit*>(QStringLiteral("txtCriteria"))->setText(typed);
        dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    }

    // In a search dialog: OK with a value it must refuse, then with the
    // corrected one. True when the refusal left the dialog open with the
    // value as typed and, by the screen's test, the screen unchanged.
    static bool searchRefusedThenCorrected(QDialog& dialog, const QString& option, const QString& typed,
                                           const QString& corrected, const std::function<bool()>& screenUnchanged)
    {
        search(dialog, option, typed);
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("txtCriteria"));
        const bool stayedOpen = dialog.result() == 0 && screenUnchanged() && box->text() == typed;
        box->setText(corrected);
        dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        return stayedOpen;
    }

    // After a search over a table of allRows rows: either the rows found
    // ("Searched Data", the first of them shown, each box's text in turn as
    // expected), or, for none, the message and the whole table again.
    void verifySearchOutcome(const MessageRecorder& recorder, const QString& boxName, const QStringList& found,
                             qsizetype allRows) const
    {
        if (found.isEmpty()) {
            QCOMPARE(recorder.texts(), QStringList{QLatin1String(RecordScreen::NoMatchMessage)});
            QCOMPARE(status(), QLatin1String(RecordScreen::NormalStatus));
            QCOMPARE(recordNumber(), QStringLiteral("1/%1").arg(allRows));
            QVERIFY(!qobject_cast<RecordScreen*>(m_screen)->filtered());
            return;
        }
        QVERIFY2(recorder.messages.isEmpty(), qPrintable(recorder.texts().join('|')));
        QCOMPARE(status(), QLatin1String(RecordScreen::SearchedStatus));
        QCOMPARE(recordNumber(), QStringLiteral("1/%1").arg(found.size()));
        QCOMPARE(shownInTurn(boxName, found.size()), found);
    }

    // What one box shows on this row and the next ones, walking with Next.
    QStringList shownInTurn(const QString& boxName, qsizetype rows) const
    {
        QStringList seen;
        for (qsizetype i = 0; i < rows; ++i) {
            seen << text(boxName);
            click("lblNext");
        }
        return seen;
    }

    // The names of the widgets that take the focus in turn from the first.
    static QStringList focusOrder(QWidget* first, int count)
    {
        QStringList order;
        QWidget* widget = first;
        for (int i = 0; i < count; ++i) {
            order << widget->objectName();
            do
                widget = widget->nextInFocusChain();
            while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(first->window()));
        }
        return order;
    }

private:
    QWidget* m_screen;
};
