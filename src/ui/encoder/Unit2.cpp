/*
 * Moves two matching sets of values, four texts and one choice each, between an EncoderSettings
 * record and the dialog's controls. The constructor builds the widgets first, since the button
 * groups and the base class's wiring need them. The base class then calls FormActivate on opening
 * and ControlsToSettings on acceptance. The record is held by reference and must outlive the
 * dialog.
 */
#include "Unit2.h"

#include "ui_Unit2.h"

#include <QButtonGroup>

namespace {

// The box shows the record's text whether or not it is one of the items.
void ShowText(QComboBox *box, const QString &text) {
    // findText gives -1 for a text outside the list, which clears the selection. Changing the
    // index also changes the shown text, so setEditText has to come last.
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box->setEditText(text);
}

// -1 selects no item; an index past the list selects the last item.
void SelectItem(QButtonGroup *group, int index) {
    const int count = static_cast<int>(group->buttons().size());
    if (index < 0) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while the buttons are cleared.
        group->setExclusive(false);
        for (QAbstractButton *button : group->buttons()) {
            button->setChecked(false);
        }
        group->setExclusive(true);
        return;
    }
    // With three buttons, index 5 becomes min(5, 2) = 2, the last one. This relies on ids running
    // from 0 without gaps, as MakeGroup assigns them.
    group->button(qMin(index, count - 1))->setChecked(true);
}

QButtonGroup *MakeGroup(QObject *owner, std::initializer_list<QAbstractButton *> items) {
    auto *group = new QButtonGroup(owner);
    int id = 0;
    for (QAbstractButton *item : items) {
        group->addButton(item, id++);
    }
    return group;
}

} // namespace

TForm2::TForm2(EncoderSettings &settings, QWidget *parent)
    : SettingsDialog(parent), m_ui(std::make_unique<Ui::TForm2>()), m_settings(settings) {
    m_ui->setupUi(this);
    m_content1 =
        MakeGroup(this, {m_ui->RadioGroup1Item0, m_ui->RadioGroup1Item1, m_ui->RadioGroup1Item2});
    m_content2 =
        MakeGroup(this, {m_ui->RadioGroup2Item0, m_ui->RadioGroup2Item1, m_ui->RadioGroup2Item2});
    FinishSetup(QPoint(269, 221), m_ui->Button2, m_ui->Button1, m_ui->Button2);
}

// Out of line: Ui::TForm2 is complete only here.
TForm2::~TForm2() = default;

void TForm2::FormActivate() {
    ShowText(m_ui->ComboBox1, m_settings.Base1Address);
    ShowText(m_ui->ComboBox2, m_settings.Base1InputRepeats);
    ShowText(m_ui->ComboBox3, m_settings.Base1TestRepeats);
    ShowText(m_ui->ComboBox4, m_settings.Base1RepeatInterval);
    SelectItem(m_content1, m_settings.Base1MessageContent);
    ShowText(m_ui->ComboBox5, m_settings.Base2Address);
    ShowText(m_ui->ComboBox6, m_settings.Base2InputRepeats);
    ShowText(m_ui->ComboBox7, m_settings.Base2TestRepeats);
    ShowText(m_ui->ComboBox8, m_settings.Base2RepeatInterval);
    SelectItem(m_content2, m_settings.Base2MessageContent);
}

void TForm2::ControlsToSettings() {
    m_settings.Base1Address = m_ui->ComboBox1->currentText();
    m_settings.Base1InputRepeats = m_ui->ComboBox2->currentText();
    m_settings.Base1TestRepeats = m_ui->ComboBox3->currentText();
    m_settings.Base1RepeatInterval = m_ui->ComboBox4->currentText();
    // checkedId() is -1 when nothing is checked, the value SelectItem shows as no choice, so an
    // unset choice survives opening and accepting.
    m_settings.Base1MessageContent = m_content1->checkedId();
    m_settings.Base2Address = m_ui->ComboBox5->currentText();
    m_settings.Base2InputRepeats = m_ui->ComboBox6->currentText();
    m_settings.Base2TestRepeats = m_ui->ComboBox7->currentText();
    m_settings.Base2RepeatInterval = m_ui->ComboBox8->currentText();
    m_settings.Base2MessageContent = m_content2->checkedId();
}
