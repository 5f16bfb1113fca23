// Start-up as the technician meets it: the port window first and alone on the screen, the
// programming window and the settings dialogs built hidden behind it in their fixed order, and
// "Akceptuj" handing over to the programming window however early it is pressed.

#include "FakeSerialLink.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "app/Unit9.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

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
    void hiddenWindowsFollowThePortWindowInOrder();
    void acceptingBeforeTheHiddenWindowsAreBuiltStillHandsOver();
    void portWindowShownAtStartNamesEachDeviceOnceDrawn();
};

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
