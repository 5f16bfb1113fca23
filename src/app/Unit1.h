#pragma once

// The programming window: access codes, the six commands of the three blocks, the buttons that
// open the settings dialogs, and the log.

#include "ProgramState.h"
#include "link/Exchange.h"

#include <QDialog>

#include <functional>

class QDialog;
class ConversionError;
class SerialLink;

namespace Ui {
class TForm1;
}

class TForm1 : public QDialog, public ExchangeReporter {
    Q_OBJECT
public:
    // The settings dialogs, created after this window and opened from its buttons.
    struct Dialogs {
        QDialog *Form2 = nullptr;
        QDialog *Form3 = nullptr;
        QDialog *Form4 = nullptr;
        QDialog *Form5 = nullptr;
        QDialog *Form6 = nullptr;
        QDialog *Form7 = nullptr;
        QDialog *Form8 = nullptr;
        QDialog *Form10 = nullptr;
    };

    TForm1(ProgramState &state, SerialLink &link, QWidget *parent = nullptr);
    ~TForm1() override;

    void AttachDialogs(const Dialogs &dialogs) { m_dialogs = dialogs; }
    Exchange &Link() { return m_exchange; }
    // The blocking pauses of the slave write; tests may record instead of sleeping.
    void SetPause(std::function<void(int)> pause) { m_pause = std::move(pause); }
    void SetSlavePauses(int framePauseMs, int gapMs);

    // ExchangeReporter
    void ClearLog() override;
    void AddLogLine(const QString &line) override;
    void PortBusy(const QString &reason) override;

    // Commands.
    void Button1Click();  // "Odczyt"
    void Button2Click();  // "Zapis"
    void Button8Click();  // "Odczyt master"
    void Button9Click();  // "Zapis master"
    void Button14Click(); // "Odczyt slave"
    void Button15Click(); // "Zapis slave"

    // Slave version rule and verification.
    bool IsOdometerLayout() const;
    void ApplySlaveVersionRule();
    void VerifySlaveVersion();
    void DecodeSlaveVerification();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void OpenDialog(QDialog *dialog);
    // A command runs, or an exchange still owns the port.
    bool CommandRunning() const;
    // Runs a command unless another one is still running.
    void RunCommand(const std::function<void()> &command);
    // A read, then the block's decode when an intact reply came. True when both succeeded.
    bool ReadBlock(int kind, const QString &startLine, const QString &successLine,
                   const std::function<void(const QString &reply)> &decode);
    // Builds and checks the frame first; only a frame that passed is written.
    void WriteBlock(const std::function<QString()> &buildFrame, const QString &startLine,
                    const QString &successLine);
    void SendSlaveFrame(const QString &frame1, const QString &frame2);
    void ShowError(const ConversionError &error);

    Ui::TForm1 *m_ui;
    ProgramState &m_state;
    Exchange m_exchange;
    Dialogs m_dialogs;
    std::function<void(int)> m_pause;
    int m_slaveFramePauseMs = 1000;
    int m_slaveGapMs = 500;
    bool m_commandRunning = false;
    // The window was closed while a command ran; it closes once the command has ended.
    bool m_closeRequested = false;
};
