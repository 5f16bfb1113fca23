#pragma once

// The program as a whole: its state, its serial link and every window, created once in the
// start-up order and living until the end. main() and the end-to-end tests both build it.
// The port window comes first; the look-up of the ports behind its tooltips, then the
// programming window and the dialogs, all hidden, follow in their order as soon as the port
// window has been drawn (or earlier, the moment anything asks for one of them), so the
// technician sees the first window without waiting for the others. The programming history
// starts with them: its writer opens the store on a thread of its own, after the first paint.

#include "link/SerialLink.h"
#include "session/ProgramState.h"

#include <memory>

class QApplication;
class QObject;
class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TForm9;
class TForm10;
class WindowHistory;

// Font, style and text settings shared by every window.
void ApplyLookAndFeel(QApplication &app);

class Programator {
public:
    // `link` may be given by tests; by default the real serial port is used.
    explicit Programator(std::unique_ptr<SerialLink> link = nullptr);
    ~Programator();

    ProgramState &State() { return m_state; }
    SerialLink &Link() { return *m_link; }
    // The port window with its tooltips filled in.
    TForm9 &Form9();
    // Shows the port window at start; what stands behind each port is looked up right after
    // it has been drawn, with the hidden windows.
    void ShowPortWindow();
    // Each of these builds the hidden windows first if they are not there yet.
    TForm1 &Form1();
    TForm2 &Form2();
    TForm3 &Form3();
    TForm4 &Form4();
    TForm5 &Form5();
    TForm6 &Form6();
    TForm7 &Form7();
    TForm8 &Form8();
    TForm10 &Form10();
    // The programming window's history; built with the hidden windows.
    WindowHistory &History();

private:
    // The programming window, then the dialogs in their order; once only.
    void CreateHiddenWindows();
    // Which device stands behind each port choice on this machine, into the tooltips; once.
    void DetectPorts();

    ProgramState m_state;
    std::unique_ptr<SerialLink> m_link;
    std::unique_ptr<WindowHistory> m_history;
    std::unique_ptr<TForm9> m_form9;
    std::unique_ptr<TForm1> m_form1;
    std::unique_ptr<TForm2> m_form2;
    std::unique_ptr<TForm3> m_form3;
    std::unique_ptr<TForm4> m_form4;
    std::unique_ptr<TForm5> m_form5;
    std::unique_ptr<TForm6> m_form6;
    std::unique_ptr<TForm7> m_form7;
    std::unique_ptr<TForm8> m_form8;
    std::unique_ptr<TForm10> m_form10;
    bool m_portsDetected = false;
    // Waits for the port window's first paint; gone once the hidden windows exist.
    std::unique_ptr<QObject> m_firstPaintWatcher;
};
