// A read-only box that must show all of its text, a record number of
// millions in the record-number box's width among them.

#include "fittingbox.h"
#include "fittingtext.h"
#include "twipsrect.h"

#include "testrun.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

class FittingTextTest : public QObject {
    Q_OBJECT

private slots:
    void wholeTextShowsInTheBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("a small shop") << "3/12" << false;
        QTest::newRow("a million orders") << "999980/999980" << true;
        QTest::newRow("five million orders") << "4999981/4999981" << true;
        QTest::newRow("a billion orders") << "999999999/999999999" << true;
    }

    void wholeTextShowsInTheBox()
    {
        QFETCH(QString, text);
        QFETCH(bool, smaller);
        QLineEdit box;
        box.setReadOnly(true);
        box.setGeometry(twipsRect(0, 0, 1455, 315));
        const QFont base = box.font();
        FittingText::show(&box, text);
        QCOMPARE(box.text(), text);
        QCOMPARE(box.cursorPosition(), 0);
        QStyleOptionFrame option;
        option.initFrom(&box);
        const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
        QVERIFY2(QFontMetrics(box.font()).horizontalAdvance(text) < contents.width() - 4,
                 qPrintable(QString::number(QFontMetrics(box.font()).horizontalAdvance(text))));
        QCOMPARE(box.font().pointSizeF() < base.pointSizeF(), smaller);

        // A short text afterwards shows in the box's own font again.
        FittingText::show(&box, QStringLiteral("1/1"));
        QCOMPARE(box.font().pointSizeF(), base.pointSizeF());
    }

    // A number box, set by the program or typed into: the whole number is
    // seen, in a smaller font where it must be; beyond the smallest, a mark
    // says more follows and the tooltip holds it all. One that fits looks as
    // it always did.
    void numberBoxShowsTheWholeNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("smaller");
        QTest::addColumn<bool>("marked");
        QTest::newRow("fits") << "12" << false << false;
        QTest::newRow("a count of six digits") << "999999" << true << false;
        QTest::newRow("twelve digits and four decimals") << "123555554444.1234" << true << true;
    }

    void numberBoxShowsTheWholeNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, smaller);
        QFETCH(bool, marked);
        QWidget window;
        auto* box = new QLineEdit(&window);
        box->setGeometry(twipsRect(0, 0, 600, 285));
        auto* other = new QLineEdit(&window);
        other->setGeometry(twipsRect(0, 400, 600, 285));
        const QFont base = box->font();
        FittingBox::apply(box);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        box->setText(text);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->font().pointSizeF() < base.pointSizeF(), smaller);
        auto* mark = box->findChild<QLabel*>(QStringLiteral("moreMark"));
        QVERIFY(mark);
        QCOMPARE(mark->isVisible(), marked);
        QCOMPARE(box->toolTip(), marked ? text : QString());
        if (marked)
            QCOMPARE(mark->text(), QString(FittingBox::More));

        // In the focus the text scrolls with the cursor, and the mark stands aside.
        box->setFocus();
        QVERIFY(!mark->isVisible());
        other->setFocus();
        QCOMPARE(mark->isVisible(), marked);

        // A short number afterwards looks as any other box's.
        box->setText(QStringLiteral("7"));
        QCOMPARE(box->font(), base);
        QVERIFY(!mark->isVisible());
        QVERIFY(box->toolTip().isEmpty());
    }
};

KELMORA_TEST_MAIN_WIDGETS(FittingTextTest)
#include "tst_fittingtext.moc"
