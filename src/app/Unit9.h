#pragma once

// Port selection: the first window of the program. Accepting records the port and hands over
// to the programming window; cancelling ends the program.

#include "link/PortNaming.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QKeyEvent;
class TForm1;

namespace Ui {
class TForm9;
}

class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(QWidget *parent = nullptr);
    ~TForm9() override;

    // The programming window, asked for only when "Akceptuj" hands over to it.
    void SetProgrammingWindow(std::function<TForm1 *()> form1) { m_form1 = std::move(form1); }
    void Button1Click();
    void Button2Click();
    // The index of the chosen item, 0 for COM1.
    int SelectedIndex() const;
    // Shows in each item's tooltip which device it opens and what is behind it. The program
    // calls it once with what it detects at start.
    void ShowPortChoices(const QList<PortChoice> &choices);
    // Ends the program; tests replace it.
    std::function<void()> Quit;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::TForm9> m_ui;
    std::function<TForm1 *()> m_form1;
    QButtonGroup *m_group;
    // What the tooltips say each item opens.
    QList<PortChoice> m_choices;
};

// "/dev/ttyUSB0 — FT232R USB UART (FTDI, nr seryjny A50285BI)", "/dev/ttyS5 — nic nie wykryto".
QString PortChoiceToolTip(const PortChoice &choice);
