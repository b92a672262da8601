// A read-only box that must show all of its text, a record number of
// millions in the record-number box's width among them.

#include "fittingtext.h"
#include "twipsrect.h"

#include "testrun.h"

#include <QApplication>
#include <QFontMetrics>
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
};

KELMORA_TEST_MAIN_WIDGETS(FittingTextTest)
#include "tst_fittingtext.moc"
