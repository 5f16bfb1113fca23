#pragma once

// The program as a whole: its state, its serial link and every window, created once in the
// start-up order and living until the end. main() and the end-to-end tests both build it.

#include "session/ProgramState.h"
#include "link/SerialLink.h"

#include <memory>

class QApplication;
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

// Font, style and text settings shared by every window.
void ApplyLookAndFeel(QApplication &app);

class Programator {
public:
    // `link` may be given by tests; by default the real serial port is used.
    explicit Programator(std::unique_ptr<SerialLink> link = nullptr);
    ~Programator();

    ProgramState &State() { return m_state; }
    SerialLink &Link() { return *m_link; }
    TForm9 &Form9() { return *m_form9; }
    TForm1 &Form1() { return *m_form1; }
    TForm2 &Form2() { return *m_form2; }
    TForm3 &Form3() { return *m_form3; }
    TForm4 &Form4() { return *m_form4; }
    TForm5 &Form5() { return *m_form5; }
    TForm6 &Form6() { return *m_form6; }
    TForm7 &Form7() { return *m_form7; }
    TForm8 &Form8() { return *m_form8; }
    TForm10 &Form10() { return *m_form10; }

private:
    ProgramState m_state;
    std::unique_ptr<SerialLink> m_link;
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
};
