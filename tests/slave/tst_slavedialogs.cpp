// The two slave dialogs on their own: layout, keyboard order, masking, copying to and from the
// settings, and the live unit labels of "Licznik km".

#include "MessageBoxCatcher.h"
#include "ProgramWindow.h"
#include "SlaveFixtures.h"
#include "app/Application.h"
#include "ui/slave/Unit10.h"
#include "ui/slave/Unit7.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace {

// A device in service as the dialogs get it after a read: a Polish user name and a password to
// mask, and drifts whose labels the tests know ([12 m], [18 m]).
SlaveSettings ReadSettings() {
    // The texts not set here come from the shared fixture. The tests also rely on its autosave
    // time showing as [1 min], its odometer as [1 km], and its PIN not being empty.
    SlaveSettings s = InServiceSlaveSettings();
    s.GprsUser = QStringLiteral("użytkownik");
    s.GprsPassword = QStringLiteral("tajne");
    s.DriftLength = QStringLiteral("10");
    s.DriftWidth = QStringLiteral("10");
    return s;
}

QString Text(QWidget &dialog, const char *name) {
    return Child<QLineEdit>(dialog, name)->text();
}
QString Caption(QWidget &dialog, const char *name) {
    return Child<QLabel>(dialog, name)->text();
}

// Uses show() and not exec(), so the test keeps control while the dialog is open. Waiting for the
// window to become active matters because QApplication::focusWidget() is null without an active
// window and the keyboard tests read it. A timeout gives false, which the callers turn into a
// failure with QVERIFY.
bool ShowAndActivate(QDialog &dialog) {
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowExposed(&dialog) && QTest::qWaitForWindowActive(&dialog);
}

// The names of the widgets Tab visits from `start`, `count` presses.
QStringList TabRound(QDialog &dialog, QWidget *start, int count) {
    // The dialog must already be active, since the focus widget is used without a null check. The
    // result starts with `start` itself, so `count` presses give count + 1 names; a full round
    // therefore ends with the name it began with.
    start->setFocus(Qt::TabFocusReason);
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < count; ++i) {
        // The focus widget is looked up again for every press, because the previous Tab has moved
        // it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    Q_UNUSED(dialog);
    return visited;
}

// One row of an expected layout. `parent` is the object name of the direct parent, which is the
// dialog or the group box, and `rect` is relative to that parent. `text` is a label's text, a
// button's caption or a group box's title.
struct Place {
    const char *name;
    const char *parent;
    QRect rect;
    const char *text;
};

} // namespace

// Tests each dialog against a local settings record, without the main program. A dialog holds the
// record by reference: showing it fills the fields from the record, Button1 copies the fields
// back, and Button2 or the close box leaves the record alone. The tests therefore keep a copy made
// before the dialog opens and compare the two afterwards. The odometer dialog also recomputes a
// label when a field's text changes, and reports a text that is not an integer in an error box.
class SlaveDialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void gprsDialogLayout();
    void gprsDialogKeyboardOrderAndFirstFocus();
    void gprsDialogMasksPasswordAndPin();
    void gprsDialogCopiesOnAcceptOnly();
    void enterAndEscapeTriggerNothing_data();
    void enterAndEscapeTriggerNothing();

    void odometerDialogLayout();
    void odometerDialogKeyboardOrderAndFirstFocus();
    void odometerLabelsAreEmptyUntilTheFirstChange();
    void odometerLabelsFollowTyping_data();
    void odometerLabelsFollowTyping();
    void odometerLabelsUseTheLocaleSeparator();
    void odometerLabelsShowLongResultsWhole();
    void odometerErrorBoxPerNonIntegerChange();
    void odometerReopenWithoutChangeKeepsLabels();
    void odometerCopiesOnAcceptOnly();

private:
    void CheckPlaces(QDialog &dialog, const QList<Place> &places);
};

// The Polish locale is set for the whole class because the expected labels have a decimal comma,
// as in "[3,6 m]". A test that changes the default locale has to put this one back.
void SlaveDialogsTest::initTestCase() {
    ApplyLookAndFeel(*qApp);
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
}

// A failed QCOMPARE or QVERIFY2 in here returns from this helper only. The test is marked as
// failed, but the calling function still runs its remaining checks.
void SlaveDialogsTest::CheckPlaces(QDialog &dialog, const QList<Place> &places) {
    for (const Place &place : places) {
        QWidget *widget = Child<QWidget>(dialog, place.name);
        QCOMPARE(widget->parentWidget()->objectName(), QString::fromLatin1(place.parent));
        // Stays empty for a line edit, which is why those rows carry "". What a field contains is
        // checked by the copying tests.
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            text = label->text();
            // Labels keep their place and grow to the right when the font needs more room.
            QVERIFY2(label->pos() == place.rect.topLeft(), place.name);
            QCOMPARE(label->height(), place.rect.height());
            QVERIFY2(label->width() >= place.rect.width(), place.name);
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(text), place.name);
        } else {
            // Everything other than a label has to match its rectangle exactly, size included.
            QVERIFY2(widget->geometry() == place.rect, place.name);
            if (auto *button = qobject_cast<QPushButton *>(widget)) {
                text = button->text();
            } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
                text = group->title();
            }
        }
        QCOMPARE(text, QString::fromUtf8(place.text));
    }
}

void SlaveDialogsTest::gprsDialogLayout() {
    SlaveSettings settings;
    TForm7 dialog(settings);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Sieć GPRS"));
    // Outer 354 x 244 on the original system: client area 8 and 27 pixels smaller.
    QCOMPARE(dialog.size(), QSize(346, 217));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.pos(), QPoint(285, 220));
    CheckPlaces(dialog, {
                            {"GroupBox1", "TForm7", QRect(8, 8, 329, 177), "GPRS"},
                            {"Label1", "GroupBox1", QRect(16, 24, 10, 13), "IP"},
                            {"Edit1", "GroupBox1", QRect(80, 24, 233, 21), ""},
                            {"Label2", "GroupBox1", QRect(16, 48, 22, 13), "APN"},
                            {"Edit2", "GroupBox1", QRect(80, 48, 233, 21), ""},
                            {"Label3", "GroupBox1", QRect(16, 72, 55, 13), "Użytkownik"},
                            {"Edit3", "GroupBox1", QRect(80, 72, 233, 21), ""},
                            {"Label4", "GroupBox1", QRect(16, 96, 29, 13), "Hasło"},
                            {"Edit4", "GroupBox1", QRect(80, 96, 233, 21), ""},
                            {"Label5", "GroupBox1", QRect(16, 120, 18, 13), "PIN"},
                            {"Edit5", "GroupBox1", QRect(80, 120, 233, 21), ""},
                            {"Label6", "GroupBox1", QRect(16, 144, 36, 13), "Telefon"},
                            {"Edit6", "GroupBox1", QRect(80, 144, 233, 21), ""},
                            {"Button1", "TForm7", QRect(8, 192, 75, 17), "Akceptuj"},
                            {"Button2", "TForm7", QRect(260, 192, 75, 17), "Anuluj"},
                        });
    // A line edit has no caption of its own, so each must carry the text of its label as
    // accessible name for screen readers. A changed label has to be changed here as well.
    const char *captions[][2] = {{"Edit1", "IP"},    {"Edit2", "APN"}, {"Edit3", "Użytkownik"},
                                 {"Edit4", "Hasło"}, {"Edit5", "PIN"}, {"Edit6", "Telefon"}};
    for (const auto &pair : captions) {
        QCOMPARE(Child<QLineEdit>(dialog, pair[0])->accessibleName(), QString::fromUtf8(pair[1]));
    }
    // Qt makes push buttons in a QDialog auto-default unless told otherwise, and Enter would then
    // press one. Both properties have to be off for enterAndEscapeTriggerNothing to hold.
    for (const char *name : {"Button1", "Button2"}) {
        QVERIFY(!Child<QPushButton>(dialog, name)->isDefault());
        QVERIFY(!Child<QPushButton>(dialog, name)->autoDefault());
    }
}

void SlaveDialogsTest::gprsDialogKeyboardOrderAndFirstFocus() {
    SlaveSettings settings = ReadSettings();
    TForm7 dialog(settings);
    QVERIFY(ShowAndActivate(dialog));
    // This dialog opens with the focus on "Anuluj", unlike the odometer dialog, which opens on its
    // first field.
    QCOMPARE(QApplication::focusWidget(), Child<QWidget>(dialog, "Button2"));
    const QStringList expected = {"Edit1", "Edit2",   "Edit3",   "Edit4", "Edit5",
                                  "Edit6", "Button1", "Button2", "Edit1"};
    // Eight widgets take part, so eight presses come back to Edit1. A ninth widget that accepts
    // Tab would show up in this list.
    QCOMPARE(TabRound(dialog, Child<QWidget>(dialog, "Edit1"), 8), expected);
    // A later opening keeps where the user left off rather than jumping back.
    Child<QWidget>(dialog, "Edit3")->setFocus();
    dialog.hide();
    QVERIFY(ShowAndActivate(dialog));
    // Asks the dialog for its own focus child instead of asking the application, so the check is
    // about what the dialog remembers across hiding.
    QCOMPARE(dialog.focusWidget(), Child<QWidget>(dialog, "Edit3"));
}

void SlaveDialogsTest::gprsDialogMasksPasswordAndPin() {
    SlaveSettings settings = ReadSettings();
    TForm7 dialog(settings);
    QVERIFY(ShowAndActivate(dialog));
    for (const char *name : {"Edit4", "Edit5"}) {
        QLineEdit *edit = Child<QLineEdit>(dialog, name);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // One mask character per typed character. The next check needs a text that is not empty,
        // because an empty string is contained in every string and the check would fail.
        QCOMPARE(edit->displayText().size(), edit->text().size());
        QVERIFY(!edit->displayText().contains(edit->text()));
    }
    for (const char *name : {"Edit1", "Edit2", "Edit3", "Edit6"}) {
        QCOMPARE(Child<QLineEdit>(dialog, name)->echoMode(), QLineEdit::Normal);
    }
    // Masked or not, the whole typed text is stored.
    QLineEdit *password = Child<QLineEdit>(dialog, "Edit4");
    password->clear();
    // Typed key by key rather than with setText, so the text passes through the masked field the
    // way user input does. The blank and the leading zeros of the PIN must survive.
    QTest::keyClicks(password, QStringLiteral("nowe haslo"));
    QLineEdit *pin = Child<QLineEdit>(dialog, "Edit5");
    pin->clear();
    QTest::keyClicks(pin, QStringLiteral("0000"));
    QTest::mouseClick(Child<QPushButton>(dialog, "Button1"), Qt::LeftButton);
    QCOMPARE(settings.GprsPassword, QStringLiteral("nowe haslo"));
    QCOMPARE(settings.SimPin, QStringLiteral("0000"));
}

void SlaveDialogsTest::gprsDialogCopiesOnAcceptOnly() {
    SlaveSettings settings = ReadSettings();
    // An independent copy of the record. The dialog works on `settings` itself, so this is what
    // shows whether it was touched.
    const SlaveSettings read = settings;
    TForm7 dialog(settings);
    QVERIFY(ShowAndActivate(dialog));
    QCOMPARE(Text(dialog, "Edit1"), read.GprsIp);
    QCOMPARE(Text(dialog, "Edit2"), read.GprsApn);
    QCOMPARE(Text(dialog, "Edit3"), read.GprsUser);
    QCOMPARE(Text(dialog, "Edit4"), read.GprsPassword);
    QCOMPARE(Text(dialog, "Edit5"), read.SimPin);
    QCOMPARE(Text(dialog, "Edit6"), read.PhoneNumber);

    // "Anuluj" after editing leaves the settings and the next opening shows them again.
    const char *edits[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"};
    // Changes all six fields, so that one copied back by mistake makes the comparison of the whole
    // record fail.
    for (const char *name : edits) {
        Child<QLineEdit>(dialog, name)->setText(QStringLiteral("zmiana ") + QLatin1String(name));
    }
    QTest::mouseClick(Child<QPushButton>(dialog, "Button2"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(settings == read);
    // Showing the same dialog object again has to reload the fields from the record; otherwise the
    // cancelled texts would still be there.
    QVERIFY(ShowAndActivate(dialog));
    QCOMPARE(Text(dialog, "Edit2"), read.GprsApn);
    QCOMPARE(Text(dialog, "Edit4"), read.GprsPassword);

    // The close box copies nothing either.
    Child<QLineEdit>(dialog, "Edit2")->setText(QStringLiteral("inne.apn"));
    dialog.close();
    QVERIFY(settings == read);

    // "Akceptuj" copies every field, whatever it holds, and nothing else.
    QVERIFY(ShowAndActivate(dialog));
    // Each field gets a text with its own name in it, so two swapped fields are noticed. "nowe
    // Edit5" as a PIN also shows that the dialog does not judge what it copies; the check against
    // the code page and the number ranges belongs to the write.
    for (const char *name : edits) {
        Child<QLineEdit>(dialog, name)->setText(QStringLiteral("nowe ") + QLatin1String(name));
    }
    QTest::mouseClick(Child<QPushButton>(dialog, "Button1"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(settings.GprsIp, QStringLiteral("nowe Edit1"));
    QCOMPARE(settings.GprsApn, QStringLiteral("nowe Edit2"));
    QCOMPARE(settings.GprsUser, QStringLiteral("nowe Edit3"));
    QCOMPARE(settings.GprsPassword, QStringLiteral("nowe Edit4"));
    QCOMPARE(settings.SimPin, QStringLiteral("nowe Edit5"));
    QCOMPARE(settings.PhoneNumber, QStringLiteral("nowe Edit6"));
    // The record also holds data this dialog does not show. Copying must leave it alone, or a
    // later write would send changed values to the device.
    QCOMPARE(settings.DriftLength, read.DriftLength);
    QCOMPARE(settings.EncoderVersion, read.EncoderVersion);
    QCOMPARE(settings.DeviceCode, read.DeviceCode);
}

// Four rows, both dialogs with both keys. The key travels as an int and is cast back to Qt::Key in
// the test.
void SlaveDialogsTest::enterAndEscapeTriggerNothing_data() {
    QTest::addColumn<bool>("odometer");
    QTest::addColumn<int>("key");
    QTest::newRow("GPRS, Enter") << false << int(Qt::Key_Return);
    QTest::newRow("GPRS, Escape") << false << int(Qt::Key_Escape);
    QTest::newRow("odometer, Enter") << true << int(Qt::Key_Return);
    QTest::newRow("odometer, Escape") << true << int(Qt::Key_Escape);
}

// QDialog by itself closes on Escape and lets Enter press a default button. These dialogs must do
// neither, so that a stray key neither loses what was typed nor stores it.
void SlaveDialogsTest::enterAndEscapeTriggerNothing() {
    QFETCH(bool, odometer);
    QFETCH(int, key);
    SlaveSettings settings = ReadSettings();
    const SlaveSettings read = settings;
    MessageBoxCatcher catcher;
    std::unique_ptr<QDialog> dialog;
    if (odometer) {
        dialog = std::make_unique<TForm10>(settings);
    } else {
        dialog = std::make_unique<TForm7>(settings);
    }
    QVERIFY(ShowAndActivate(*dialog));
    // Both dialogs have an Edit1. "5" is a valid integer, so the odometer dialog accepts it
    // without an error box and the same steps serve both.
    QLineEdit *edit = Child<QLineEdit>(*dialog, "Edit1");
    edit->setFocus();
    edit->setText(QStringLiteral("5"));
    QTest::keyClick(edit, Qt::Key(key));
    // Also on a focused button: neither is a default or a cancel button.
    for (const char *name : {"Button1", "Button2"}) {
        QPushButton *button = Child<QPushButton>(*dialog, name);
        button->setFocus();
        QTest::keyClick(button, Qt::Key(key));
    }
    QVERIFY(dialog->isVisible());
    // The field still holds "5", so a hidden accept would show up as a difference here.
    QVERIFY(settings == read);
}

void SlaveDialogsTest::odometerDialogLayout() {
    SlaveSettings settings;
    TForm10 dialog(settings);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Licznik km"));
    QCOMPARE(dialog.size(), QSize(422, 168));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.pos(), QPoint(287, 259));
    // The numbers in the names do not follow the rows. From top to bottom the fields are Edit1,
    // Edit4, Edit2 and Edit3, and their unit labels are Label5, Label6, Label7 and Label8. The
    // unit labels are empty here because nothing has been entered yet.
    CheckPlaces(
        dialog,
        {
            {"GroupBox1", "TForm10", QRect(8, 8, 409, 121), "Licznik kilometrów"},
            {"Label1", "GroupBox1", QRect(8, 24, 109, 13), "Dryft - długość (* 1,2m)"},
            {"Edit1", "GroupBox1", QRect(184, 16, 97, 21), ""},
            {"Label5", "GroupBox1", QRect(288, 24, 113, 13), ""},
            {"Label4", "GroupBox1", QRect(8, 48, 118, 13), "Dryft - szerokość (* 1,8m)"},
            {"Edit4", "GroupBox1", QRect(184, 40, 97, 21), ""},
            {"Label6", "GroupBox1", QRect(288, 48, 105, 13), ""},
            {"Label2", "GroupBox1", QRect(8, 72, 172, 13), "Czas automatycznego zapisu [*1/4s]"},
            {"Edit2", "GroupBox1", QRect(184, 64, 97, 21), ""},
            {"Label7", "GroupBox1", QRect(288, 72, 104, 13), ""},
            {"Label3", "GroupBox1", QRect(8, 96, 124, 13), "Licznik kilometrów [*1/8m]"},
            {"Edit3", "GroupBox1", QRect(184, 88, 97, 21), ""},
            {"Label8", "GroupBox1", QRect(288, 96, 105, 13), ""},
            {"Button1", "TForm10", QRect(8, 136, 75, 17), "Akceptuj"},
            {"Button2", "TForm10", QRect(340, 136, 75, 17), "Anuluj"},
        });
    const char *captions[][2] = {{"Edit1", "Dryft - długość (* 1,2m)"},
                                 {"Edit4", "Dryft - szerokość (* 1,8m)"},
                                 {"Edit2", "Czas automatycznego zapisu [*1/4s]"},
                                 {"Edit3", "Licznik kilometrów [*1/8m]"}};
    // The captions carry the units, and the refused-write test for the main program expects the
    // same wording in its error boxes.
    for (const auto &pair : captions) {
        QCOMPARE(Child<QLineEdit>(dialog, pair[0])->accessibleName(), QString::fromUtf8(pair[1]));
    }
    for (const char *name : {"Button1", "Button2"}) {
        QVERIFY(!Child<QPushButton>(dialog, name)->isDefault());
        QVERIFY(!Child<QPushButton>(dialog, name)->autoDefault());
    }
}

void SlaveDialogsTest::odometerDialogKeyboardOrderAndFirstFocus() {
    SlaveSettings settings = ReadSettings();
    TForm10 dialog(settings);
    QVERIFY(ShowAndActivate(dialog));
    QCOMPARE(QApplication::focusWidget(), Child<QWidget>(dialog, "Edit1"));
    // Rows 1, 3, 4, 2: the drift width row comes last.
    const QStringList expected = {"Edit1",   "Edit2",   "Edit3", "Edit4",
                                  "Button1", "Button2", "Edit1"};
    // Four fields and two buttons make six stops, so the sixth press is back at Edit1.
    QCOMPARE(TabRound(dialog, Child<QWidget>(dialog, "Edit1"), 6), expected);
}

void SlaveDialogsTest::odometerLabelsAreEmptyUntilTheFirstChange() {
    SlaveSettings settings; // empty texts, as before the first read
    MessageBoxCatcher catcher;
    TForm10 dialog(settings);
    // QLineEdit signals a change only when the text differs from what it held. Opening with empty
    // settings therefore computes nothing, although an empty text is not an integer and would
    // bring up an error box if it were evaluated.
    QVERIFY(ShowAndActivate(dialog));
    // Setting an empty field to the empty text is no change: no label, no error box.
    for (const char *name : {"Label5", "Label6", "Label7", "Label8"}) {
        QCOMPARE(Caption(dialog, name), QString());
    }
    QCOMPARE(catcher.boxes, QStringList());
}

// The length counts 1.2 m, the width 1.8 m, the autosave time quarter seconds and the odometer
// eighths of a metre. So 3 gives 3.6 m or 5.4 m, 240 / 4 = 60 s is 1 min, and 8000 / 8 = 1000 m is
// 1 km. Minutes and kilometres are shown as whole numbers.
void SlaveDialogsTest::odometerLabelsFollowTyping_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("boxes"); // one per keystroke that leaves a non-integer
    QTest::newRow("length 10") << "Edit1"
                               << "10"
                               << "Label5"
                               << "[12 m]" << 0;
    QTest::newRow("length 3") << "Edit1"
                              << "3"
                              << "Label5"
                              << "[3,6 m]" << 0;
    // The label is recomputed after each keystroke. "-" alone is not an integer and costs one box;
    // "-5" then gives -5 * 1.2 = -6.
    QTest::newRow("length -5") << "Edit1"
                               << "-5"
                               << "Label5"
                               << "[-6 m]" << 1;
    QTest::newRow("width 3") << "Edit4"
                             << "3"
                             << "Label6"
                             << "[5,4 m]" << 0;
    QTest::newRow("autosave 120") << "Edit2"
                                  << "120"
                                  << "Label7"
                                  << "[0 min]" << 0;
    QTest::newRow("autosave 240") << "Edit2"
                                  << "240"
                                  << "Label7"
                                  << "[1 min]" << 0;
    QTest::newRow("autosave 360") << "Edit2"
                                  << "360"
                                  << "Label7"
                                  << "[2 min]" << 0;
    QTest::newRow("autosave 600") << "Edit2"
                                  << "600"
                                  << "Label7"
                                  << "[3 min]" << 0;
    QTest::newRow("odometer 4000") << "Edit3"
                                   << "4000"
                                   << "Label8"
                                   << "[0 km]" << 0;
    QTest::newRow("odometer 8000") << "Edit3"
                                   << "8000"
                                   << "Label8"
                                   << "[1 km]" << 0;
    QTest::newRow("odometer 12000") << "Edit3"
                                    << "12000"
                                    << "Label8"
                                    << "[1 km]" << 0;
    QTest::newRow("odometer 20000") << "Edit3"
                                    << "20000"
                                    << "Label8"
                                    << "[2 km]" << 0;
    // "$" introduces a hex number: $1F40 is 8000. The one box comes from the "$" typed first,
    // while "$1", "$1F" and "$1F4" are already valid.
    QTest::newRow("hex notation") << "Edit3"
                                  << "$1F40"
                                  << "Label8"
                                  << "[1 km]" << 1;
    // A blank in front of the digits is accepted, but the blank on its own is not a number, hence
    // one box.
    QTest::newRow("leading blank") << "Edit3"
                                   << " 8000"
                                   << "Label8"
                                   << "[1 km]" << 1;
    // The odometer keeps four unsigned bytes: every count it can hold has a label.
    QTest::newRow("odometer 2^32-1") << "Edit3"
                                     << "4294967295"
                                     << "Label8"
                                     << "[536871 km]" << 0;
    QTest::newRow("odometer hex 2^32-1") << "Edit3"
                                         << "$FFFFFFFF"
                                         << "Label8"
                                         << "[536871 km]" << 1;
    // One past them is no count the device can hold; the label keeps the last one.
    QTest::newRow("odometer one past 4 bytes") << "Edit3"
                                               << "4294967296"
                                               << "Label8"
                                               << "[53687 km]" << 1;
}

void SlaveDialogsTest::odometerLabelsFollowTyping() {
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    QFETCH(int, boxes);
    SlaveSettings settings;
    MessageBoxCatcher catcher;
    TForm10 dialog(settings);
    QVERIFY(ShowAndActivate(dialog));
    QLineEdit *field = Child<QLineEdit>(dialog, qPrintable(edit));
    field->setFocus();
    // Sends one key event per character, so the intermediate texts are evaluated too. That is what
    // the expected number of boxes counts; setText would evaluate just the final text.
    QTest::keyClicks(field, typed);
    QCOMPARE(Caption(dialog, qPrintable(label)), shown);
    // Only that row's label changed.
    for (const char *other : {"Label5", "Label6", "Label7", "Label8"}) {
        if (label != QLatin1String(other)) {
            QCOMPARE(Caption(dialog, other), QString());
        }
    }
    QCOMPARE(catcher.boxes.size(), boxes);
}

void SlaveDialogsTest::odometerLabelsUseTheLocaleSeparator() {
    SlaveSettings settings;
    TForm10 dialog(settings);
    QVERIFY(ShowAndActivate(dialog));
    // The locale is switched after the dialog exists, so the separator has to be looked up when a
    // label is computed and not once at construction.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    Child<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("3"));
    // Restored before the comparison and not after it: a failing QCOMPARE returns at once and
    // would leave the English locale to the tests that follow.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QCOMPARE(Caption(dialog, "Label5"), QStringLiteral("[3.6 m]"));
    Child<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("13"));
    QCOMPARE(Caption(dialog, "Label5"), QStringLiteral("[15,6 m]"));
}

void SlaveDialogsTest::odometerLabelsShowLongResultsWhole() {
    SlaveSettings settings;
    TForm10 dialog(settings);
    QVERIFY(ShowAndActivate(dialog));
    // The lowest signed 32-bit value gives the longest texts: -2147483648 * 1.2 = -2576980377.6
    // and * 1.8 = -3865470566.4. Divided by 240 it is -8947848.5, shown as -8947849, and divided
    // by 8000 it is -268435.5, shown as -268435.
    const char *rows[][3] = {{"Edit1", "Label5", "[-2576980377,6 m]"},
                             {"Edit4", "Label6", "[-3865470566,4 m]"},
                             {"Edit2", "Label7", "[-8947849 min]"},
                             {"Edit3", "Label8", "[-268435 km]"}};
    for (const auto &row : rows) {
        Child<QLineEdit>(dialog, row[0])->setText(QStringLiteral("-2147483648"));
        QLabel *label = Child<QLabel>(dialog, row[1]);
        QCOMPARE(label->text(), QString::fromLatin1(row[2]));
        // The label has to widen with its text, but its right edge must stay inside the group box,
        // which would otherwise clip the end.
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), row[1]);
        QVERIFY(label->geometry().right() < label->parentWidget()->width());
    }
}

void SlaveDialogsTest::odometerErrorBoxPerNonIntegerChange() {
    SlaveSettings settings;
    MessageBoxCatcher catcher;
    TForm10 dialog(settings);
    QVERIFY(ShowAndActivate(dialog));
    QLineEdit *edit = Child<QLineEdit>(dialog, "Edit1");
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("-5"));
    QCOMPARE(Caption(dialog, "Label5"), QStringLiteral("[-6 m]"));
    // Typing "-5" has already caused one box for the "-", so the list is emptied to count just the
    // ones from deleting.
    catcher.boxes.clear();
    // Clearing the field: "-" and then "" are not integers; each change shows the box and the
    // label keeps its last good text while the field keeps what was typed.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("-"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString());
    // Each entry joins the kind of box, its title and its text with "|". Both boxes quote the text
    // that was rejected, which for the emptied field is ''.
    QCOMPARE(
        catcher.boxes,
        QStringList({QStringLiteral("ErrorBox|Programator|'-' is not a valid integer value|"),
                     QStringLiteral("ErrorBox|Programator|'' is not a valid integer value|")}));
    QCOMPARE(Caption(dialog, "Label5"), QStringLiteral("[-6 m]"));
    // Typing goes on normally afterwards.
    QTest::keyClicks(edit, QStringLiteral("1"));
    QCOMPARE(Caption(dialog, "Label5"), QStringLiteral("[1,2 m]"));
    QCOMPARE(catcher.boxes.size(), 2);
}

void SlaveDialogsTest::odometerReopenWithoutChangeKeepsLabels() {
    SlaveSettings settings = ReadSettings();
    MessageBoxCatcher catcher;
    TForm10 dialog(settings);
    QVERIFY(ShowAndActivate(dialog));
    // Here the record has texts, so filling the fields on opening counts as a change and the
    // labels appear without typing.
    QCOMPARE(Caption(dialog, "Label5"), QStringLiteral("[12 m]"));
    QCOMPARE(Caption(dialog, "Label6"), QStringLiteral("[18 m]"));
    QCOMPARE(Caption(dialog, "Label7"), QStringLiteral("[1 min]"));
    QCOMPARE(Caption(dialog, "Label8"), QStringLiteral("[1 km]"));
    // A text that is not a number is accepted as typed; the label keeps the last good value.
    QLineEdit *edit = Child<QLineEdit>(dialog, "Edit1");
    // With the old text selected, typing "x" replaces it in a single change, which is why exactly
    // one box is expected.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("x"));
    QCOMPARE(catcher.boxes.size(), 1);
    QTest::mouseClick(Child<QPushButton>(dialog, "Button1"), Qt::LeftButton);
    // The dialog passes on a text that is no number. An odometer device is protected later, when
    // the write refuses such a text before its first frame.
    QCOMPARE(settings.DriftLength, QStringLiteral("x"));
    // Reopening sets every field to what it already holds: nothing is recomputed, so no box
    // for "x" and the labels stay.
    QVERIFY(ShowAndActivate(dialog));
    QCOMPARE(catcher.boxes.size(), 1);
    QCOMPARE(Caption(dialog, "Label5"), QStringLiteral("[12 m]"));
    QCOMPARE(Caption(dialog, "Label8"), QStringLiteral("[1 km]"));
}

void SlaveDialogsTest::odometerCopiesOnAcceptOnly() {
    SlaveSettings settings = ReadSettings();
    const SlaveSettings read = settings;
    TForm10 dialog(settings);
    QVERIFY(ShowAndActivate(dialog));
    QCOMPARE(Text(dialog, "Edit1"), read.DriftLength);
    QCOMPARE(Text(dialog, "Edit4"), read.DriftWidth);
    QCOMPARE(Text(dialog, "Edit2"), read.AutosaveTime);
    QCOMPARE(Text(dialog, "Edit3"), read.Odometer);
    const char *edits[] = {"Edit1", "Edit2", "Edit3", "Edit4"};
    // The same value in all four fields is enough here, because the point is that none of them
    // reaches the record.
    for (const char *name : edits) {
        Child<QLineEdit>(dialog, name)->setText(QStringLiteral("7"));
    }
    QTest::mouseClick(Child<QPushButton>(dialog, "Button2"), Qt::LeftButton);
    QVERIFY(settings == read);
    // The next opening shows the settings again, and the labels follow them back.
    QVERIFY(ShowAndActivate(dialog));
    QCOMPARE(Text(dialog, "Edit2"), read.AutosaveTime);
    // The reload changes "7" back to the stored time, and that change recomputes the label: 7
    // quarter seconds would show as [0 min], the stored time as [1 min].
    QCOMPARE(Caption(dialog, "Label7"), QStringLiteral("[1 min]"));

    // Four different values, so that a mix-up between Edit2, Edit3 and Edit4, whose numbers do not
    // match the order of the rows, is noticed.
    Child<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("100"));
    Child<QLineEdit>(dialog, "Edit4")->setText(QStringLiteral("200"));
    Child<QLineEdit>(dialog, "Edit2")->setText(QStringLiteral("300"));
    Child<QLineEdit>(dialog, "Edit3")->setText(QStringLiteral("400"));
    QTest::mouseClick(Child<QPushButton>(dialog, "Button1"), Qt::LeftButton);
    QCOMPARE(settings.DriftLength, QStringLiteral("100"));
    QCOMPARE(settings.DriftWidth, QStringLiteral("200"));
    QCOMPARE(settings.AutosaveTime, QStringLiteral("300"));
    QCOMPARE(settings.Odometer, QStringLiteral("400"));
    QCOMPARE(settings.GprsApn, read.GprsApn);
    // The preserved bytes were read from the device and are written back with the next write, so
    // this dialog must not disturb them.
    QCOMPARE(settings.PreservedBytes, read.PreservedBytes);
}

// The QApplication made here is the one that initTestCase styles through qApp, so it exists before
// the first dialog is built.
QTEST_MAIN(SlaveDialogsTest)
#include "tst_slavedialogs.moc"
