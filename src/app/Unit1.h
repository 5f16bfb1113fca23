#pragma once

// The programming window: access codes, the six commands of the three blocks, the buttons that
// open the settings dialogs, and the log. The commands themselves run in the device session;
// this window turns their log lines and outcomes into what the technician sees, and into the
// records of the programming history.

#include "profile/Profile.h"
#include "session/DeviceSession.h"
#include "session/ProgramState.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QDialog;
class QPushButton;
class SerialLink;
class WindowHistory;
struct HistoryRecord;
struct WindowOperation;

namespace Ui {
class TForm1;
}

class TForm1 : public QDialog, public SessionReporter {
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
    // The history this window records its reads and writes in and lists with "Historia…";
    // without one (or with the history off) nothing is recorded and the button stays disabled.
    void AttachHistory(WindowHistory *history);
    Exchange &Link() { return m_session.Exchange(); }
    DeviceSession &Session() { return m_session; }
    // The slave write's pauses; tests may record or shorten them (DeviceSession::SetPause).
    void SetPause(std::function<void(int)> pause) { m_session.SetPause(std::move(pause)); }
    void SetSlavePauses(int framePauseMs, int gapMs) {
        m_session.SetSlavePauses(framePauseMs, gapMs);
    }

    // SessionReporter
    void ClearLog() override;
    void AddLogLine(const QString &line) override;
    void PortBusy(const QString &reason) override;
    void ConversionFailed(const ConversionError &error) override;
    void SlaveVersionChecked(bool matches) override;

    // Commands.
    void Button1Click();  // "Odczyt"
    void Button2Click();  // "Zapis"
    void Button8Click();  // "Odczyt master"
    void Button9Click();  // "Zapis master"
    void Button14Click(); // "Odczyt slave"
    void Button15Click(); // "Zapis slave"

    bool IsOdometerLayout() const { return m_session.IsOdometerLayout(); }
    void ApplySlaveVersionRule();

    // Configurations kept in files: the blocks read so far go to a profile file, and a profile
    // file is laid over the blocks read so far.
    void ButtonSaveProfileClick(); // "Zapisz do pliku…"
    void ButtonLoadProfileClick(); // "Wczytaj z pliku…"
    // "Historia…": this device's records; the configuration one of them left on the device is
    // laid over the blocks read so far, as a file is.
    void HistoryButtonClick();
    // Lays the configuration a record left on the device over the blocks read so far.
    void LoadHistoryRecord(const HistoryRecord &record);

    // Which file a save or a load uses, starting in `folder`; empty when the technician
    // cancels. A standard file dialog unless replaced (tests, scripted runs).
    enum class FileAction { Save, Load };
    using FileChooser = std::function<QString(FileAction action, const QString &folder)>;
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // The folder the next file dialog opens in: that of the last file saved or loaded.
    const QString &LastProfileFolder() const { return m_lastFolder; }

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
    // What each block's commands need from the window: its access-code fields and the buttons
    // a successful read enables.
    void ReadCommand(BlockId block);
    void WriteCommand(BlockId block);
    AccessCodes Codes(BlockId block) const;
    QList<QPushButton *> EnabledByRead(BlockId block) const;
    bool WasRead(BlockId block) const { return m_read.at(static_cast<size_t>(block) - 1); }
    QString ChooseFile(FileAction action);
    // The blocks read so far, as a profile file holds them.
    Profile ReadBlocksProfile() const;
    // Where a profile laid over the records comes from, in the log's words.
    struct ProfileSource {
        QString Heading;  // the log's first line: "Wczytano z pliku /home/jan/a.json"
        QString From;     // "z pliku"
        QString NoBlocks; // "Plik nie zawiera danych żadnego bloku"
        QString Same;     // "Bez zmian: plik zgadza się z odczytanymi danymi"
    };
    // Lays the profile's blocks over those read so far; logs what changed and what was skipped.
    void LoadProfile(const ProfileSource &source, const Profile &profile);
    // The device the commands open: the choice's device fixed at "Akceptuj", else the one
    // behind the chosen port now.
    QString CurrentPort() const;
    // The block as the device held it to this window's knowledge, as a record keeps it.
    QByteArray KnownConfiguration(BlockId block) const;
    // After a read or write that succeeded: the device holds the state's record of the block.
    void NoteOnDevice(BlockId block);
    QList<FieldDifference> ChangesOnDevice(BlockId block) const;
    void Record(const WindowOperation &operation, const CommandResult &result);
    void HistoryProblem(const QString &line);

    std::unique_ptr<Ui::TForm1> m_ui;
    ProgramState &m_state;
    DeviceSession m_session;
    Dialogs m_dialogs;
    bool m_commandRunning = false;
    // The blocks a read has decoded into the state: only they are saved, and only they take
    // a loaded file's values (a record never read holds no device's settings to keep).
    std::array<bool, 3> m_read{};
    FileChooser m_chooseFile;
    QString m_lastFolder;
    // The window was closed while a command ran; it closes once the command has ended.
    bool m_closeRequested = false;
    WindowHistory *m_history = nullptr;
    // The blocks as the device last held them (its last read, or a write since), and their
    // configuration texts: what the history records as "before".
    ProgramState m_onDevice;
    std::array<QByteArray, 3> m_onDeviceText{};
    // Lines about the history that came while a command was logging; they follow its lines.
    QStringList m_heldLines;
};
