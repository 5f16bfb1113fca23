// Start-up as the technician meets it: the port window first and alone on the screen, the
// programming window and the settings dialogs built hidden behind it in their fixed order, and
// "Akceptuj" handing over to the programming window however early it is pressed.

#include "FakeSerialLink.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "app/Unit9.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

// The programming window, found without asking the program for it (asking would build it).
TForm1 *ProgrammingWindow() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<TForm1 *>(window)) {
            return form;
        }
    }
    return nullptr;
}

// Whether this process has loaded the SQLite driver of Qt SQL; false where that cannot be seen.
bool SqliteDriverLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqsqlite");
}

// Calls `painted` at the window's first paint, before the program's own watcher acts on it.
class PaintSpy : public QObject {
public:
    PaintSpy(QWidget &window, std::function<void()> painted) : m_painted(std::move(painted)) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && m_painted) {
            watched->removeEventFilter(this);
            std::exchange(m_painted, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> m_painted;
};

QStringList VisibleWindows() {
    QStringList titles;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            titles.append(window->windowTitle());
        }
    }
    return titles;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // First: no other test of this process may have loaded a database driver before it.
    void historyWaitsForThePortWindowsFirstPaint();
    void hiddenWindowsFollowThePortWindowInOrder();
    void acceptingBeforeTheHiddenWindowsAreBuiltStillHandsOver();
    void portWindowShownAtStartNamesEachDeviceOnceDrawn();
};

// The programming history is a database: opening it, and loading the driver it needs, must not
// hold back the port window; the writer opens it on its own thread once the window is drawn.
void StartupTest::historyWaitsForThePortWindowsFirstPaint() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString store = dir.filePath(QStringLiteral("history.sqlite"));
    qputenv("PROGRAMATOR_HISTORY", QFile::encodeName(store));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    // The tests after this one run with the history off, even when this one fails half-way.
    struct HistoryOffAfterwards {
        ~HistoryOffAfterwards() { qputenv("PROGRAMATOR_HISTORY", "off"); }
    } historyOffAfterwards;
    {
        Programator app(std::make_unique<FakeSerialLink>());
        // What the process holds when the port window paints for the first time.
        bool painted = false;
        bool driverAtPaint = true;
        bool storeAtPaint = true;
        QStringList connectionsAtPaint;
        PaintSpy spy(app.Form9(), [&] {
            painted = true;
            driverAtPaint = SqliteDriverLoaded();
            storeAtPaint = QFile::exists(store);
            connectionsAtPaint = QSqlDatabase::connectionNames();
        });
        app.ShowPortWindow();
        QTRY_VERIFY(painted);
        QVERIFY(!driverAtPaint);
        QVERIFY(!storeAtPaint);
        QCOMPARE(connectionsAtPaint, QStringList());

        QTRY_VERIFY(ProgrammingWindow() != nullptr);
        QTRY_VERIFY(QFile::exists(store));
#ifdef Q_OS_LINUX
        // The file may be made before the driver is loaded: wait for the driver as well.
        QTRY_VERIFY(SqliteDriverLoaded());
#endif
    }
}

void StartupTest::hiddenWindowsFollowThePortWindowInOrder() {
    Programator app(std::make_unique<FakeSerialLink>());
    // Building the other nine windows before the port window is shown would hold back the
    // first window the technician waits for.
    QVERIFY(ProgrammingWindow() == nullptr);

    TForm9 &form9 = app.Form9();
    form9.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form9));
    QTRY_VERIFY(ProgrammingWindow() != nullptr);
    TForm1 *form1 = ProgrammingWindow();
    QCOMPARE(VisibleWindows(), QStringList{QStringLiteral("Port komunikacyjny")});

    // Each dialog is built once, after the programming window, in the fixed order; asking for
    // one later gives the same window, not a second one.
    QStringList dialogTitles;
    for (QObject *child : form1->children()) {
        if (auto *dialog = qobject_cast<QDialog *>(child)) {
            dialogTitles.append(dialog->windowTitle());
        }
    }
    QCOMPARE(dialogTitles, (QStringList{QStringLiteral("Baza"), QStringLiteral("GPS"),
                                        QStringLiteral("Wejścia i wyjścia"),
                                        QStringLiteral("Pakiet informacyjny"),
                                        QStringLiteral("RS485->GPRS"), QStringLiteral("Sieć GPRS"),
                                        QStringLiteral("Test"), QStringLiteral("Licznik km")}));
    QCOMPARE(&app.Form1(), form1);

    // The programming window's own start ran: only the three reads can be clicked.
    QStringList enabled;
    for (QPushButton *button : form1->findChildren<QPushButton *>()) {
        if (button->window() == form1 && button->isEnabled()) {
            enabled.append(button->objectName());
        }
    }
    enabled.sort();
    QCOMPARE(enabled, (QStringList{QStringLiteral("Button1"), QStringLiteral("Button14"),
                                   QStringLiteral("Button8")}));
}

// "Akceptuj" pressed before the port window was ever drawn (so before the others were built in
// the background) must still show the programming window with the chosen port.
void StartupTest::acceptingBeforeTheHiddenWindowsAreBuiltStillHandsOver() {
    Programator app(std::make_unique<FakeSerialLink>());
    TForm9 &form9 = app.Form9();
    bool quit = false;
    form9.Quit = [&] { quit = true; };
    form9.findChild<QRadioButton *>(QStringLiteral("RadioButton3"))->setChecked(true);
    bool shown = false;
    QTimer::singleShot(50, &form9, [&] {
        if (TForm1 *form1 = ProgrammingWindow()) {
            shown = form1->isVisible() && !form9.isVisible();
            form1->close();
        }
    });
    form9.Button1Click();
    QVERIFY(shown);
    QCOMPARE(app.Form1().Link().SelectedPort, 2);
    QVERIFY(quit);
}

// The start the program itself makes: the port window is shown before the system is asked
// what stands behind each port; the tooltips must still be filled once it has been drawn.
void StartupTest::portWindowShownAtStartNamesEachDeviceOnceDrawn() {
    Programator app(std::make_unique<FakeSerialLink>());
    app.ShowPortWindow();
    TForm9 *form9 = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<TForm9 *>(window)) {
            form9 = form;
        }
    }
    QVERIFY(form9 != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(form9));
    for (int i = 0; i < 8; ++i) {
        auto *item = form9->findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(i + 1));
        QTRY_VERIFY2(item->toolTip().startsWith(PortDeviceName(i) + QStringLiteral(" — ")),
                     qPrintable(item->toolTip()));
    }
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
