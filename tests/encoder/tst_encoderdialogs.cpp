// The four encoder/GPS dialogs: what they show from the record, what "Akceptuj" stores, and
// that "Anuluj" and the close box store nothing.

#include "ProgramWindow.h"
#include "ui/encoder/Unit2.h"
#include "ui/encoder/Unit3.h"
#include "ui/encoder/Unit4.h"
#include "ui/encoder/Unit5.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

// A record as a read leaves it, with a few values no list offers.
EncoderSettings Sample() {
    // The dialog lists offer addresses 0x00 to 0x07 and intervals 1 to 10, then 15 to 55 in fives.
    // The address 0x1F and the interval 62 therefore show only if a box displays free text.
    EncoderSettings s;
    s.Base1Address = QStringLiteral("0x1F");
    s.Base1InputRepeats = QStringLiteral("3");
    s.Base1TestRepeats = QStringLiteral("1");
    s.Base1RepeatInterval = QStringLiteral("62");
    s.Base2Address = QStringLiteral("0x02");
    s.Base2InputRepeats = QStringLiteral("2");
    s.Base2TestRepeats = QStringLiteral("0");
    s.Base2RepeatInterval = QStringLiteral("10");
    s.Base1MessageContent = 0;
    s.Base2MessageContent = 1;
    s.GpsMode = 1;
    s.GpsPowerOnTime = QStringLiteral("15");
    s.InputUsed = {true, true, false, true, false, true, false, true};
    s.InputNormallyOpen = {true, false, true, false, true, false, true, false};
    s.Output1PowerOnState = true;
    s.Output2PowerOnState = false;
    s.InfoIntervalEngineOn = QStringLiteral("15");
    s.InfoIntervalEngineOff = QStringLiteral("60");
    return s;
}

// Numbers 2 to 5 pick TForm2 to TForm5, and any other number also gives TForm5. The dialog writes
// to the caller's record when accepted, so the record must outlive it. Callers declare the record
// first, so that it is destroyed last.
std::unique_ptr<QDialog> MakeDialog(int number, EncoderSettings &settings) {
    switch (number) {
    case 2:
        return std::make_unique<TForm2>(settings);
    case 3:
        return std::make_unique<TForm3>(settings);
    case 4:
        return std::make_unique<TForm4>(settings);
    default:
        return std::make_unique<TForm5>(settings);
    }
}

// Uses show() rather than exec(), which would block the test until the dialog closed. The controls
// are expected to be filled from the record on each showing, so tests reopen one dialog to see a
// changed record. The result is false if the window does not appear in time, so callers wrap the
// call in QVERIFY.
bool Open(QDialog &dialog) {
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog);
}

// Every input control's state, so two moments of a dialog can be compared.
QStringList Snapshot(QWidget &dialog) {
    // Each entry is "name=value", such as "ComboBox2=3" or "CheckBox2=1", so a mismatch names the
    // control that differs.
    QStringList state;
    for (QComboBox *box : dialog.findChildren<QComboBox *>()) {
        state << box->objectName() + QLatin1Char('=') + box->currentText();
    }
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
        // An editable combo box owns an inner line edit that findChildren also returns. Its text
        // was already recorded through the box, so it is skipped here.
        if (qobject_cast<QComboBox *>(edit->parentWidget()) == nullptr) {
            state << edit->objectName() + QLatin1Char('=') + edit->text();
        }
    }
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
        // Radio buttons and check boxes are checkable. Plain push buttons are not, and they hold
        // no state worth comparing.
        if (button->isCheckable()) {
            state << button->objectName() + QLatin1Char('=') + QString::number(button->isChecked());
        }
    }
    // Sorting makes the comparison independent of the order in which the child controls are found.
    state.sort();
    return state;
}

// Changes every input control the way a user could.
void Scribble(QWidget &dialog) {
    // "99" is in none of the lists and in no text field of Sample(), so each text really changes.
    // A replacement value must keep that property, or cancelStoresNothing loses its force.
    for (QComboBox *box : dialog.findChildren<QComboBox *>()) {
        box->setEditText(QStringLiteral("99"));
    }
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>()) {
        if (qobject_cast<QComboBox *>(edit->parentWidget()) == nullptr) {
            edit->setText(QStringLiteral("99"));
        }
    }
    for (QCheckBox *check : dialog.findChildren<QCheckBox *>()) {
        // Toggling, rather than setting a fixed state, guarantees a change whatever the record
        // held.
        check->setChecked(!check->isChecked());
    }
    for (QGroupBox *group : dialog.findChildren<QGroupBox *>()) {
        // Select the first unselected item of each radio group.
        for (QRadioButton *radio :
             group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly)) {
            if (!radio->isChecked()) {
                // Checking one radio button unchecks its siblings, so the loop must stop here.
                // Without the break, a two-item group on item 1 would go to item 0 and then
                // straight back to item 1, leaving it unchanged.
                radio->setChecked(true);
                break;
            }
        }
    }
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after. The class has no data members: each test builds its own record
// and dialog, so the tests do not depend on their order.
class EncoderDialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void baseDialogFillsAndStores();
    void typedComboTextIsStored();
    void radioSelection_data();
    void radioSelection();
    void inputAndOutputBits_data();
    void inputAndOutputBits();
    void hiddenInputBitsUntouched();
    void infoDialogStoresAnyText();
    void cancelStoresNothing_data();
    void cancelStoresNothing();
    void firstOpeningFocusesCancel_data();
    void firstOpeningFocusesCancel();
    void listsAndCaptions_data();
    void listsAndCaptions();
};

void EncoderDialogsTest::baseDialogFillsAndStores() {
    EncoderSettings settings = Sample();
    TForm2 dialog(settings);
    QVERIFY(Open(dialog));

    // ComboBox1 to ComboBox4 show base 1's address, input repeats, test repeats and interval.
    // ComboBox5 to ComboBox8 show the same four for base 2.
    const std::pair<const char *, QString> shown[] = {
        {"ComboBox1", QStringLiteral("0x1F")}, {"ComboBox2", QStringLiteral("3")},
        {"ComboBox3", QStringLiteral("1")},    {"ComboBox4", QStringLiteral("62")},
        {"ComboBox5", QStringLiteral("0x02")}, {"ComboBox6", QStringLiteral("2")},
        {"ComboBox7", QStringLiteral("0")},    {"ComboBox8", QStringLiteral("10")},
    };
    for (const auto &[name, text] : shown) {
        QCOMPARE(Child<QComboBox>(dialog, name)->currentText(), text);
    }
    QVERIFY(Child<QRadioButton>(dialog, "RadioGroup1Item0")->isChecked());
    QVERIFY(Child<QRadioButton>(dialog, "RadioGroup2Item1")->isChecked());

    // The edits mix list choices with free text. Index 5 of the addresses is "0x05", and index 9
    // of the counts is "9".
    Child<QComboBox>(dialog, "ComboBox1")->setCurrentIndex(5);
    Child<QComboBox>(dialog, "ComboBox3")->setCurrentIndex(9);
    // The interval list leaves its steps of one after 10: indexes 0 to 9 hold 1 to 10, and indexes
    // 10 to 18 hold 15 to 55 in fives. Index 18 is therefore "55", and index 0 below is "1".
    Child<QComboBox>(dialog, "ComboBox4")->setCurrentIndex(18);
    Child<QComboBox>(dialog, "ComboBox6")->setEditText(QStringLiteral("12"));
    Child<QComboBox>(dialog, "ComboBox8")->setCurrentIndex(0);
    Child<QRadioButton>(dialog, "RadioGroup1Item2")->setChecked(true);
    Child<QRadioButton>(dialog, "RadioGroup2Item0")->setChecked(true);
    dialog.Button1Click();

    // The expected record starts from the sample and changes only the edited fields. Comparing
    // whole records also catches a write to a field that was left alone, such as Base1InputRepeats
    // or GpsMode.
    EncoderSettings expected = Sample();
    expected.Base1Address = QStringLiteral("0x05");
    expected.Base1TestRepeats = QStringLiteral("9");
    expected.Base1RepeatInterval = QStringLiteral("55");
    expected.Base2InputRepeats = QStringLiteral("12");
    expected.Base2RepeatInterval = QStringLiteral("1");
    expected.Base1MessageContent = 2;
    expected.Base2MessageContent = 0;
    QVERIFY(settings == expected);
    QVERIFY(dialog.isHidden());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// What the user types, listed or not, is what the record gets.
void EncoderDialogsTest::typedComboTextIsStored() {
    EncoderSettings settings = Sample();
    // Both fields start on listed values, so the unlisted texts found at the end can only have
    // come from the typing.
    settings.Base2Address = QStringLiteral("0x00");
    settings.Base2RepeatInterval = QStringLiteral("5");
    TForm2 dialog(settings);
    QVERIFY(Open(dialog));
    QComboBox *address = Child<QComboBox>(dialog, "ComboBox5");
    QComboBox *interval = Child<QComboBox>(dialog, "ComboBox8");
    // Selecting the old text makes the first key replace it. Otherwise the new characters would be
    // inserted next to "0x00".
    address->lineEdit()->selectAll();
    QTest::keyClicks(address->lineEdit(), QStringLiteral("0x1F"));
    // Return is the moment at which an editable combo box may insert the typed text into its list,
    // depending on its insert policy. The counts at the end check that it did not.
    QTest::keyClick(address->lineEdit(), Qt::Key_Return);
    interval->lineEdit()->selectAll();
    QTest::keyClicks(interval->lineEdit(), QStringLiteral("62"));
    QTest::keyClick(interval->lineEdit(), Qt::Key_Return);
    dialog.Button1Click();
    QCOMPARE(settings.Base2Address, QStringLiteral("0x1F"));
    QCOMPARE(settings.Base2RepeatInterval, QStringLiteral("62"));
    // A typed text is never added to the list.
    QCOMPARE(address->count(), 8);
    // Nineteen is the ten intervals from 1 to 10 plus the nine from 15 to 55.
    QCOMPARE(interval->count(), 19);
}

// "value" goes into the record before the dialog opens, "checked" is the object name of the radio
// button that must then be selected, and "stored" is what the record must hold after accepting.
void EncoderDialogsTest::radioSelection_data() {
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<int>("stored");
    // With -1 no item is selected, and accepting without a choice must keep -1 rather than turn it
    // into item 0.
    QTest::newRow("content none") << 2 << -1 << "" << -1;
    QTest::newRow("content 0") << 2 << 0 << "RadioGroup1Item0" << 0;
    QTest::newRow("content 2") << 2 << 2 << "RadioGroup1Item2" << 2;
    // A value beyond the three items shows as the last one, so 5 selects item 2 and accepting
    // stores 2.
    QTest::newRow("content past the list") << 2 << 5 << "RadioGroup1Item2" << 2;
    QTest::newRow("GPS none") << 3 << -1 << "" << -1;
    QTest::newRow("GPS off") << 3 << 0 << "RadioGroup1Item0" << 0;
    QTest::newRow("GPS on") << 3 << 1 << "RadioGroup1Item1" << 1;
    // The device code 11 has no item: shown as "Włącz", and accepting makes it 01.
    QTest::newRow("GPS device code 2") << 3 << 2 << "RadioGroup1Item1" << 1;
}

// Each row opens the dialog twice: first on another value, so a fill that fails to clear the
// earlier selection shows up.
void EncoderDialogsTest::radioSelection() {
    QFETCH(int, dialog);
    QFETCH(int, value);
    QFETCH(QString, checked);
    QFETCH(int, stored);
    EncoderSettings settings = Sample();
    // The reference points into the record the dialog was given. Assigning to it changes what the
    // next opening shows, and reading it after accepting gives the stored value.
    int &field = dialog == 2 ? settings.Base1MessageContent : settings.GpsMode;
    // The first opening uses 0 when the row's value is 1, and 1 otherwise. For the value -1, item
    // 1 is thus selected first and has to be cleared by the second opening.
    field = value == 1 ? 0 : 1;
    auto form = MakeDialog(dialog, settings);
    QVERIFY(Open(*form));
    form->reject();

    field = value;
    QVERIFY(Open(*form));
    // The names of all selected buttons are joined, so no selection gives an empty text, and two
    // selections give a text that matches no row.
    QString shown;
    const auto radios =
        form->findChild<QGroupBox *>(QStringLiteral("RadioGroup1"))->findChildren<QRadioButton *>();
    for (QRadioButton *radio : radios) {
        if (radio->isChecked()) {
            shown += radio->objectName();
        }
    }
    QCOMPARE(shown, checked);

    // MakeDialog returns a plain QDialog, which has no Button1Click, so accepting goes through the
    // button itself. This also tests that the button is connected.
    Child<QPushButton>(*form, "Button1")->click();
    QCOMPARE(field, stored);
    // The GPS dialog also edits the power-on time. Accepting without touching it must keep the
    // sample's 15.
    if (dialog == 3) {
        QCOMPARE(settings.GpsPowerOnTime, QStringLiteral("15"));
    }
}

void EncoderDialogsTest::inputAndOutputBits_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("flag"); // "used<n>", "open<n>", "out1", "out2"
    const char *used[] = {"CheckBox2", "CheckBox3", "CheckBox4",
                          "CheckBox5", "CheckBox6", "CheckBox7"};
    const char *open[] = {"CheckBox10", "CheckBox11", "CheckBox12",
                          "CheckBox13", "CheckBox14", "CheckBox15"};
    // Top row is input "6" (bit 1), bottom row input "1" (bit 6).
    for (int row = 0; row < 6; ++row) {
        // Row 0 pairs CheckBox2 and CheckBox10 with bit 1, and row 5 pairs CheckBox7 and
        // CheckBox15 with bit 6. Bits 0 and 7 get no row.
        const int bit = row + 1;
        QTest::addRow("%s used bit %d", used[row], bit)
            << used[row] << QStringLiteral("used%1").arg(bit);
        QTest::addRow("%s NO bit %d", open[row], bit)
            << open[row] << QStringLiteral("open%1").arg(bit);
    }
    QTest::newRow("output 1") << "CheckBox17"
                              << "out1";
    QTest::newRow("output 2") << "CheckBox18"
                              << "out2";
}

// One flag set at a time: exactly its check box is ticked, and ticking only that box sets
// exactly that flag. A swapped row or column fails here.
void EncoderDialogsTest::inputAndOutputBits() {
    QFETCH(QString, control);
    QFETCH(QString, flag);
    auto setFlag = [&flag](EncoderSettings &s) {
        if (flag == QLatin1String("out1")) {
            s.Output1PowerOnState = true;
        } else if (flag == QLatin1String("out2")) {
            s.Output2PowerOnState = true;
        } else {
            // The last character is the bit number, so "open3" sets InputNormallyOpen[3]. One
            // digit is enough for bits 1 to 6.
            const auto bit = static_cast<size_t>(flag.right(1).toInt());
            (flag.startsWith(QLatin1String("used")) ? s.InputUsed : s.InputNormallyOpen)[bit] =
                true;
        }
    };
    // The test relies on a default record having all its flags clear, so that the one set here is
    // the only one.
    EncoderSettings one;
    setFlag(one);

    EncoderSettings settings = one;
    TForm4 dialog(settings);
    QVERIFY(Open(dialog));
    for (QCheckBox *check : dialog.findChildren<QCheckBox *>()) {
        // Comparing each box with the expected name checks both directions: the right box is
        // ticked and the others are not.
        QCOMPARE(check->isChecked(), check->objectName() == control);
    }
    dialog.reject();

    // The dialog still refers to this same record, so clearing it and reopening must untick the
    // box from the first half. The box is then ticked by hand to test the way back.
    settings = EncoderSettings();
    QVERIFY(Open(dialog));
    Child<QCheckBox>(dialog, qPrintable(control))->setChecked(true);
    dialog.Button1Click();
    QVERIFY(settings == one);
}

// Bits 0 and 7 have no control: whatever the device had there goes back unchanged.
void EncoderDialogsTest::hiddenInputBitsUntouched() {
    for (const bool edge : {true, false}) {
        EncoderSettings settings;
        // The edge bits start opposite to the six in the middle. With edge true, bits 0 and 7 are
        // set and bits 1 to 6 are clear. The two passes together catch a dialog that forces the
        // hidden bits to either constant.
        settings.InputUsed = {edge, !edge, !edge, !edge, !edge, !edge, !edge, edge};
        settings.InputNormallyOpen = settings.InputUsed;
        TForm4 dialog(settings);
        QVERIFY(Open(dialog));
        for (QCheckBox *check : dialog.findChildren<QCheckBox *>()) {
            check->setChecked(edge);
        }
        dialog.Button1Click();
        for (const size_t bit : {size_t(0), size_t(7)}) {
            QCOMPARE(settings.InputUsed[bit], edge);
            QCOMPARE(settings.InputNormallyOpen[bit], edge);
        }
        // The middle bits began as the opposite of edge, so finding them equal to it now proves
        // that accepting did store the boxes.
        for (size_t bit = 1; bit <= 6; ++bit) {
            QCOMPARE(settings.InputUsed[bit], edge);
            QCOMPARE(settings.InputNormallyOpen[bit], edge);
        }
    }
}

// The dialog stores what was typed; a bad number is refused only when the block is written.
void EncoderDialogsTest::infoDialogStoresAnyText() {
    EncoderSettings settings = Sample();
    TForm5 dialog(settings);
    QVERIFY(Open(dialog));
    QCOMPARE(Child<QLineEdit>(dialog, "Edit1")->text(), QStringLiteral("15"));
    QCOMPARE(Child<QLineEdit>(dialog, "Edit2")->text(), QStringLiteral("60"));
    Child<QLineEdit>(dialog, "Edit1")->setText(QStringLiteral("abc"));
    Child<QLineEdit>(dialog, "Edit2")->clear();
    dialog.Button1Click();
    EncoderSettings expected = Sample();
    expected.InfoIntervalEngineOn = QStringLiteral("abc");
    // QString treats a null and an empty string as equal, so it does not matter which of the two
    // the cleared field returns.
    expected.InfoIntervalEngineOff = QString();
    QVERIFY(settings == expected);
}

void EncoderDialogsTest::cancelStoresNothing_data() {
    QTest::addColumn<int>("dialog");
    QTest::addColumn<bool>("closeBox");
    for (int number = 2; number <= 5; ++number) {
        QTest::addRow("TForm%d Anuluj", number) << number << false;
        QTest::addRow("TForm%d close box", number) << number << true;
    }
}

// After a cancel the record is as it was, and the next opening shows the record again rather
// than the abandoned edits.
void EncoderDialogsTest::cancelStoresNothing() {
    QFETCH(int, dialog);
    QFETCH(bool, closeBox);
    EncoderSettings settings = Sample();
    auto form = MakeDialog(dialog, settings);
    QVERIFY(Open(*form));
    const QStringList filled = Snapshot(*form);
    Scribble(*form);
    // Makes sure the edits are visible. If they changed nothing, finding the original state after
    // reopening would prove nothing.
    QVERIFY(Snapshot(*form) != filled);
    if (closeBox) {
        // close() sends a close event, as the window's close box does, and QDialog answers it by
        // rejecting. Both branches must therefore end hidden with the result Rejected.
        QVERIFY(form->close());
    } else {
        Child<QPushButton>(*form, "Button2")->click();
    }
    QVERIFY(form->isHidden());
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QVERIFY(settings == Sample());

    QVERIFY(Open(*form));
    QCOMPARE(Snapshot(*form), filled);

    // The same edits accepted do reach the record, so the check above is not vacuous.
    Scribble(*form);
    Child<QPushButton>(*form, "Button1")->click();
    QVERIFY(settings != Sample());
}

void EncoderDialogsTest::firstOpeningFocusesCancel_data() {
    QTest::addColumn<int>("dialog");
    for (int number = 2; number <= 5; ++number) {
        QTest::addRow("TForm%d", number) << number;
    }
}

void EncoderDialogsTest::firstOpeningFocusesCancel() {
    QFETCH(int, dialog);
    EncoderSettings settings = Sample();
    auto form = MakeDialog(dialog, settings);
    QVERIFY(Open(*form));
    // focusWidget() gives the dialog's own focus child even while the window is not active, so the
    // check does not depend on the window manager activating it.
    QCOMPARE(form->focusWidget(), Child<QPushButton>(*form, "Button2"));
    // Enter must not press either button.
    QVERIFY(!Child<QPushButton>(*form, "Button1")->autoDefault());
    // Push buttons inside a QDialog are auto-default unless this is turned off, and Return pressed
    // in a text field would then click one of them.
    QVERIFY(!Child<QPushButton>(*form, "Button2")->autoDefault());
}

void EncoderDialogsTest::listsAndCaptions_data() {
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text"); // caption, or the items joined with '|'

    // These strings are the exact list contents in order, joined the same way the test joins the
    // items it reads from a box.
    const QString addresses = QStringLiteral("0x00|0x01|0x02|0x03|0x04|0x05|0x06|0x07");
    const QString counts = QStringLiteral("0|1|2|3|4|5|6|7|8|9");
    const QString intervals = QStringLiteral("1|2|3|4|5|6|7|8|9|10|15|20|25|30|35|40|45|50|55");
    QTest::newRow("Baza title") << 2 << "TForm2"
                                << "Baza";
    QTest::newRow("base 1 addresses") << 2 << "ComboBox1" << addresses;
    QTest::newRow("base 2 addresses") << 2 << "ComboBox5" << addresses;
    QTest::newRow("base 1 input counts") << 2 << "ComboBox2" << counts;
    QTest::newRow("base 2 test counts") << 2 << "ComboBox7" << counts;
    QTest::newRow("base 1 intervals") << 2 << "ComboBox4" << intervals;
    QTest::newRow("base 2 intervals") << 2 << "ComboBox8" << intervals;
    QTest::newRow("base 2 group") << 2 << "GroupBox2"
                                  << "Baza nr 2";
    QTest::newRow("content items") << 2 << "RadioGroup2"
                                   << "Dane z GPS|Dane z kodera|Dane z GPS i kodera";
    QTest::newRow("GPS title") << 3 << "TForm3"
                               << "GPS";
    QTest::newRow("GPS items") << 3 << "RadioGroup1"
                               << "Wyłącz|Włącz";
    QTest::newRow("inputs title") << 4 << "TForm4"
                                  << "Wejścia i wyjścia";
    QTest::newRow("engine caption") << 4 << "CheckBox2"
                                    << "6     Silnik";
    // The trailing spaces are part of the caption and are compared too.
    QTest::newRow("input 1 caption") << 4 << "CheckBox7"
                                     << "1   ";
    QTest::newRow("input 1 NO caption") << 4 << "CheckBox15"
                                        << "1";
    QTest::newRow("info title") << 5 << "TForm5"
                                << "Pakiet informacyjny";
    QTest::newRow("accept") << 5 << "Button1"
                            << "Akceptuj";
    QTest::newRow("cancel") << 5 << "Button2"
                            << "Anuluj";
}

void EncoderDialogsTest::listsAndCaptions() {
    QFETCH(int, dialog);
    QFETCH(QString, control);
    QFETCH(QString, text);
    EncoderSettings settings;
    auto form = MakeDialog(dialog, settings);
    // findChild searches only below the form, so a row that names the dialog itself is matched by
    // object name first. An unknown name gives null and stops at the next check.
    QObject *object =
        control == form->objectName() ? form.get() : form->findChild<QObject *>(control);
    QVERIFY(object != nullptr);
    QString actual;
    if (auto *box = qobject_cast<QComboBox *>(object)) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items << box->itemText(i);
        }
        actual = items.join(QLatin1Char('|'));
        // Checked for each list row: the boxes must accept free text, yet leave their lists
        // unchanged when it is entered.
        QVERIFY(box->isEditable());
        QCOMPARE(box->insertPolicy(), QComboBox::NoInsert);
    } else if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        actual = button->text();
    } else if (auto *group = qobject_cast<QGroupBox *>(object)) {
        // Only radio buttons directly inside the group count. A group with some is compared by its
        // item captions, and its title is not checked. A group without any is compared by its
        // title.
        const auto radios = group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
        if (radios.isEmpty()) {
            actual = group->title();
        } else {
            QStringList items;
            for (QRadioButton *radio : radios) {
                items << radio->text();
            }
            actual = items.join(QLatin1Char('|'));
        }
    } else {
        // Anything that is not a combo box, button or group ends up here, which for these rows
        // means the dialog itself. A row naming another kind of control, such as a line edit,
        // would be compared with the window title.
        actual = form->windowTitle();
    }
    QCOMPARE(actual, text);
}

// Supplies main(), which creates the application object the widgets need and runs the slots. The
// moc include after it is required because the Q_OBJECT class is defined in this source file
// rather than in a header.
QTEST_MAIN(EncoderDialogsTest)
#include "tst_encoderdialogs.moc"
