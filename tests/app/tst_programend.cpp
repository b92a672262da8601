#include "activelabel.h"
#include "frmmain.h"
#include "messagerecorder.h"
#include "programexit.h"
#include "testdatabase.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {
// What exec() returns when the program was still running after the close.
constexpr int StillRunning = 3;

QWidget* topLevel(const char* name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name) && window->isVisible())
            return window;
    }
    return nullptr;
}

void clickMenuEntry(frmMain* menu, const char* entry)
{
    auto* label = menu->findChild<ActiveLabel*>(QLatin1String(entry));
    if (!label)
        qFatal("no menu entry %s", entry);
    QTest::mouseClick(label, Qt::LeftButton);
}
}  // namespace

// No way out leaves the program running without a window: closing the last
// visible window, by its close box as much as by the program, ends it.
class ProgramEndTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> m_recorder;

private slots:
    void initTestCase() { ProgramExit::whenLastWindowCloses(*qApp); }

    void init()
    {
        TestDatabase::recreate();
        m_recorder = std::make_unique<MessageRecorder>();
    }

    void cleanup()
    {
        m_recorder.reset();
        qDeleteAll(QApplication::topLevelWidgets());
    }

    void closingAWindowByItsCloseBox_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("programEnds");
        // A screen closed by its close box goes back to the menu, as its
        // Back does.
        QTest::newRow("employee screen") << "lblEmployee" << "frmEmp" << false;
        QTest::newRow("expenditure screen") << "lblExpend" << "frmExpenditure" << false;
        QTest::newRow("order screen") << "lblCustomer" << "frmCustomer" << false;
        QTest::newRow("graph screen, the menu hidden") << "lblMreport" << "frmMGraph" << false;
        QTest::newRow("main menu") << "" << "frmMain" << true;
        // The dialog shows the hidden menu again as it closes.
        QTest::newRow("change of password, the menu hidden") << "lblPassword" << "frmPassword" << false;
    }

    void closingAWindowByItsCloseBox()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        QFETCH(bool, programEnds);

        frmMain* menu = frmMain::showFresh();
        if (!entry.isEmpty())
            clickMenuEntry(menu, qPrintable(entry));
        QWidget* shown = topLevel(qPrintable(window));
        QVERIFY(shown);
        QTest::qWait(0);

        QTimer close;
        close.setSingleShot(true);
        connect(&close, &QTimer::timeout, shown, &QWidget::close);
        close.start(0);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(StillRunning); });
        giveUp.start(1000);
        const int exitCode = QCoreApplication::exec();
        giveUp.stop();

        if (programEnds) {
            QCOMPARE(exitCode, 0);
            QVERIFY(m_recorder->exitRequests >= 1);
        } else {
            QCOMPARE(exitCode, StillRunning);
            QCOMPARE(m_recorder->exitRequests, 0);
            QVERIFY(topLevel("frmMain"));
        }
    }
};

KELMORA_TEST_MAIN(ProgramEndTest)
#include "tst_programend.moc"
