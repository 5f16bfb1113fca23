#include "Unit9.h"

#include "ui_Unit9.h"

#include "Unit1.h"
#include "ui/SettingsDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>

#include <algorithm>

TForm9::TForm9(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TForm9>()), m_group(new QButtonGroup(this)) {
    Quit = [] { QApplication::quit(); };
    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    PlaceWindow(*this, QPoint(314, 171));
    QRadioButton *items[] = {m_ui->RadioButton1, m_ui->RadioButton2, m_ui->RadioButton3,
                             m_ui->RadioButton4, m_ui->RadioButton5, m_ui->RadioButton6,
                             m_ui->RadioButton7, m_ui->RadioButton8};
    for (int i = 0; i < 8; ++i) {
        m_group->addButton(items[i], i);
    }
    connect(m_ui->Button1, &QPushButton::clicked, this, &TForm9::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TForm9::Button2Click);
    // The close box ends the program as "Anuluj" does.
    connect(this, &QDialog::rejected, this, [this] { Quit(); });
}

// Out of line: Ui::TForm9 is complete only here.
TForm9::~TForm9() = default;

void TForm9::ShowPortChoices(const QList<PortChoice> &choices) {
    m_choices = choices;
    for (const PortChoice &choice : choices) {
        if (QAbstractButton *item = m_group->button(choice.index); item != nullptr) {
            item->setToolTip(PortChoiceToolTip(choice));
        }
    }
}

QString PortChoiceToolTip(const PortChoice &choice) {
    QString behind;
    if (choice.detected) {
        behind = DescribeDetectedPort(choice.port);
    } else if (choice.source == PortChoiceSource::Environment) {
        // A path the technician named that the system does not list as a serial port (a
        // pseudo-terminal, a link): say where it came from rather than that nothing is there.
        behind = QStringLiteral("ustawiony w PROGRAMATOR_COM%1").arg(choice.index + 1);
    } else {
        behind = QStringLiteral("nic nie wykryto");
    }
    return QStringLiteral("%1 — %2").arg(choice.device, behind);
}

void TForm9::Button1Click() {
    hide();
    if (TForm1 *form1 = m_form1 ? m_form1() : nullptr) {
        form1->Link().SelectedPort = SelectedIndex();
        // The choice opens the device its tooltip named, for the whole session: an adapter
        // plugged in later must not move the next write to another device.
        const int index = SelectedIndex();
        const auto shown = std::find_if(m_choices.cbegin(), m_choices.cend(),
                                        [index](const PortChoice &c) { return c.index == index; });
        form1->Link().DevicePath = shown != m_choices.cend() ? shown->device : QString();
        form1->exec();
    }
    Quit();
}

void TForm9::keyPressEvent(QKeyEvent *event) {
    // Neither button answers to Escape; only "Anuluj" or the close box end the program.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

int TForm9::SelectedIndex() const {
    return m_group->checkedId() < 0 ? 0 : m_group->checkedId();
}

void TForm9::Button2Click() {
    // Rejecting ends the program through the rejected() connection.
    reject();
}
