#include "Unit1.h"

#include "ui_Unit1.h"

#include "HistoryDialog.h"
#include "WindowHistory.h"
#include "link/Frames.h"
#include "link/PortNaming.h"

#include "ui/FieldCaptions.h"
#include "ui/MessageBoxes.h"
#include "ui/SettingsDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>

#include <utility>

namespace {

// Keeps a second command, and every settings dialog, from starting while one runs, and shows
// the busy cursor over the window meanwhile. A dialog opened inside a read's wait would hold
// that read open until the dialog closed, and the late decode would then overwrite what was
// typed in it.
class CommandScope {
public:
    CommandScope(bool &flag, QWidget &window) : m_flag(flag), m_window(window) {
        m_flag = true;
        m_window.setCursor(Qt::WaitCursor);
    }
    ~CommandScope() {
        m_window.unsetCursor();
        m_flag = false;
    }
    CommandScope(const CommandScope &) = delete;
    CommandScope &operator=(const CommandScope &) = delete;

private:
    bool &m_flag;
    QWidget &m_window;
};

// "master.RoutePort[3]: 2003 → 4000"; a password or PIN only as "***".
QString ChangeLine(const FieldDifference &change) {
    const auto shown = [&](const QString &value) {
        if (change.Secret) {
            return QStringLiteral("***");
        }
        return value.isEmpty() ? QStringLiteral("\"\"") : value;
    };
    return QStringLiteral("%1: %2 → %3").arg(change.Key, shown(change.Old), shown(change.New));
}

} // namespace

TForm1::TForm1(ProgramState &state, SerialLink &link, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TForm1>()), m_state(state),
      m_session(link, *this, state) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    PlaceWindow(*this, QPoint(200, 151));

    connect(m_ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(m_ui->Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connect(m_ui->Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
    connect(m_ui->Button14, &QPushButton::clicked, this, &TForm1::Button14Click);
    connect(m_ui->Button15, &QPushButton::clicked, this, &TForm1::Button15Click);
    connect(m_ui->Button4, &QPushButton::clicked, this, [this] { OpenDialog(m_dialogs.Form2); });
    connect(m_ui->Button5, &QPushButton::clicked, this, [this] { OpenDialog(m_dialogs.Form3); });
    connect(m_ui->Button6, &QPushButton::clicked, this, [this] { OpenDialog(m_dialogs.Form4); });
    connect(m_ui->Button7, &QPushButton::clicked, this, [this] { OpenDialog(m_dialogs.Form5); });
    connect(m_ui->Button11, &QPushButton::clicked, this, [this] { OpenDialog(m_dialogs.Form6); });
    connect(m_ui->Button13, &QPushButton::clicked, this, [this] { OpenDialog(m_dialogs.Form8); });
    connect(m_ui->Button12, &QPushButton::clicked, this, [this] { OpenDialog(m_dialogs.Form7); });
    connect(m_ui->Button16, &QPushButton::clicked, this, [this] { OpenDialog(m_dialogs.Form10); });
    connect(m_ui->ButtonSaveProfile, &QPushButton::clicked, this, &TForm1::ButtonSaveProfileClick);
    connect(m_ui->ButtonLoadProfile, &QPushButton::clicked, this, &TForm1::ButtonLoadProfileClick);
    connect(m_ui->HistoryButton, &QPushButton::clicked, this, &TForm1::HistoryButtonClick);

    // The reply buffers live in the exchange; the hidden fields mirror them.
    connect(&m_session.Exchange(), &Exchange::ReplyStored, this,
            [this](int kind, const QString &text) {
                QLineEdit *fields[] = {nullptr, m_ui->Edit7, m_ui->Edit8, m_ui->Edit9};
                if (kind >= 1 && kind <= 3) {
                    fields[kind]->setText(text);
                }
            });
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    // The codes start as the factory's, the same code the reads carry: a device still on its
    // factory code takes a write without the codes being typed in first.
    for (QLineEdit *code : {m_ui->Edit1, m_ui->Edit2, m_ui->Edit4, m_ui->Edit5}) {
        code->setText(FactoryAccessCode());
    }
    m_ui->Edit7->clear();
    m_ui->Edit8->clear();
    m_ui->Edit9->clear();
    for (QPushButton *button :
         {m_ui->Button2, m_ui->Button4, m_ui->Button5, m_ui->Button6, m_ui->Button7, m_ui->Button9,
          m_ui->Button11, m_ui->Button13, m_ui->Button12, m_ui->Button15, m_ui->Button16}) {
        button->setEnabled(false);
    }
    // A file is saved from, and laid over, blocks read from the device: with none read yet
    // there is nothing to do with a file.
    m_ui->ButtonSaveProfile->setEnabled(false);
    m_ui->ButtonLoadProfile->setEnabled(false);
    // The history can be looked at before anything is read; it waits only for a history to
    // look at (AttachHistory).
    m_ui->HistoryButton->setEnabled(false);
}

void TForm1::AttachHistory(WindowHistory *history) {
    m_history = history;
    m_ui->HistoryButton->setEnabled(history != nullptr && history->Available());
    if (history != nullptr) {
        connect(history, &WindowHistory::ProblemFound, this, &TForm1::HistoryProblem);
    }
}

void TForm1::HistoryProblem(const QString &line) {
    // A command's log is its own: the line follows it rather than splitting it.
    if (CommandRunning()) {
        m_heldLines.append(line);
        return;
    }
    AddLogLine(line);
}

void TForm1::ClearLog() {
    m_ui->Memo1->clear();
}

void TForm1::AddLogLine(const QString &line) {
    m_ui->Memo1->appendPlainText(line);
}

void TForm1::PortBusy(const QString &reason) {
    ShowPortBusyBox(this, reason);
}

void TForm1::ConversionFailed(const ConversionError &error) {
    ShowErrorBox(this, error);
}

void TForm1::SlaveVersionChecked(bool matches) {
    if (!matches) {
        ShowMessage(this, QStringLiteral("Błąd wersji kodera!. Odczytaj ponownie"));
    }
    ApplySlaveVersionRule();
}

void TForm1::OpenDialog(QDialog *dialog) {
    if (dialog != nullptr && !CommandRunning()) {
        dialog->exec();
    }
}

bool TForm1::CommandRunning() const {
    return m_commandRunning || m_session.Exchange().IsBusy();
}

void TForm1::RunCommand(const std::function<void()> &command) {
    if (CommandRunning()) {
        return;
    }
    {
        CommandScope scope(m_commandRunning, *this);
        command();
    }
    if (m_history != nullptr) {
        // To the writer's thread; the window does not wait for the database.
        m_history->Flush();
    }
    for (const QString &line : std::exchange(m_heldLines, {})) {
        AddLogLine(line);
    }
    if (m_closeRequested) {
        m_closeRequested = false;
        close();
    }
}

AccessCodes TForm1::Codes(BlockId block) const {
    if (block == BlockId::Encoder) {
        return {m_ui->Edit1->text(), m_ui->Edit2->text()};
    }
    // The slave write carries the current code of the master/slave pair only.
    return {m_ui->Edit4->text(), m_ui->Edit5->text()};
}

QList<QPushButton *> TForm1::EnabledByRead(BlockId block) const {
    switch (block) {
    case BlockId::Encoder:
        return {m_ui->Button2, m_ui->Button4, m_ui->Button5, m_ui->Button6, m_ui->Button7};
    case BlockId::Master:
        return {m_ui->Button9, m_ui->Button11, m_ui->Button13};
    case BlockId::Slave:
        break;
    }
    // The slave's buttons follow the version rule instead.
    return {};
}

QString TForm1::CurrentPort() const {
    const Exchange &link = m_session.Exchange();
    return link.DevicePath.isEmpty() ? PortDeviceName(link.SelectedPort) : link.DevicePath;
}

QByteArray TForm1::KnownConfiguration(BlockId block) const {
    return m_onDeviceText.at(static_cast<size_t>(block) - 1);
}

void TForm1::NoteOnDevice(BlockId block) {
    CopyStateBlock(block, m_state, m_onDevice);
    m_onDeviceText.at(static_cast<size_t>(block) - 1) =
        BlockProfileText(block, m_state, IsOdometerLayout());
}

QList<FieldDifference> TForm1::ChangesOnDevice(BlockId block) const {
    // Against what the device held before; a block never read has nothing to compare with.
    if (!WasRead(block)) {
        return {};
    }
    return CompareStateBlock(block, m_onDevice, m_state, IsOdometerLayout());
}

void TForm1::Record(const WindowOperation &operation, const CommandResult &result) {
    if (m_history != nullptr && m_history->Available()) {
        m_history->Add(CurrentPort(), WindowRecord(operation, result));
    }
}

void TForm1::ReadCommand(BlockId block) {
    RunCommand([this, block] {
        WindowOperation operation;
        operation.Block = block;
        operation.Action = HistoryAction::Read;
        operation.Before = KnownConfiguration(block);
        const CommandResult result = m_session.Read(block);
        if (result.Ok()) {
            operation.After = BlockProfileText(block, m_state, IsOdometerLayout());
            operation.Changes = ChangesOnDevice(block);
            NoteOnDevice(block);
        }
        Record(operation, result);
        if (!result.Ok()) {
            return;
        }
        if (block == BlockId::Slave && m_history != nullptr) {
            m_history->NoteIdentity(m_state);
        }
        m_read.at(static_cast<size_t>(block) - 1) = true;
        m_ui->ButtonSaveProfile->setEnabled(true);
        m_ui->ButtonLoadProfile->setEnabled(true);
        for (QPushButton *button : EnabledByRead(block)) {
            button->setEnabled(true);
        }
        if (block == BlockId::Slave) {
            m_ui->Label3->setText(m_state.SlaveVersionCaption);
            ApplySlaveVersionRule();
        }
    });
}

void TForm1::WriteCommand(BlockId block) {
    RunCommand([this, block] {
        WindowOperation operation;
        operation.Block = block;
        operation.Action = HistoryAction::Write;
        operation.Before = KnownConfiguration(block);
        operation.Codes = Codes(block);
        const CommandResult result = m_session.Write(block, operation.Codes);
        if (result.Ok()) {
            operation.After = BlockProfileText(block, m_state, IsOdometerLayout());
            operation.Changes = ChangesOnDevice(block);
            NoteOnDevice(block);
        }
        Record(operation, result);
    });
}

void TForm1::Button1Click() {
    ReadCommand(BlockId::Encoder);
}

void TForm1::Button2Click() {
    WriteCommand(BlockId::Encoder);
}

void TForm1::Button8Click() {
    ReadCommand(BlockId::Master);
}

void TForm1::Button9Click() {
    WriteCommand(BlockId::Master);
}

void TForm1::Button14Click() {
    ReadCommand(BlockId::Slave);
}

void TForm1::Button15Click() {
    WriteCommand(BlockId::Slave);
}

void TForm1::ApplySlaveVersionRule() {
    m_ui->Button12->setEnabled(true);
    m_ui->Button15->setEnabled(true);
    m_ui->Button16->setEnabled(IsOdometerLayout());
}

QString TForm1::ChooseFile(FileAction action) {
    if (m_lastFolder.isEmpty()) {
        m_lastFolder = QDir::homePath();
    }
    QString path;
    if (m_chooseFile) {
        path = m_chooseFile(action, m_lastFolder);
    } else {
        const bool save = action == FileAction::Save;
        QFileDialog dialog(
            this, save ? QStringLiteral("Zapisz do pliku") : QStringLiteral("Wczytaj z pliku"),
            m_lastFolder, QStringLiteral("Ustawienia urządzenia (*.json)"));
        dialog.setObjectName(QStringLiteral("ProfileFileDialog"));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("json"));
        if (dialog.exec() == QDialog::Accepted) {
            path = dialog.selectedFiles().value(0);
        }
    }
    if (!path.isEmpty()) {
        m_lastFolder = QFileInfo(path).absolutePath();
    }
    return path;
}

Profile TForm1::ReadBlocksProfile() const {
    Profile profile;
    for (const BlockId block : kAllBlocks) {
        if (WasRead(block)) {
            PutStateBlock(block, m_state, IsOdometerLayout(), profile);
        }
    }
    return profile;
}

void TForm1::ButtonSaveProfileClick() {
    if (CommandRunning()) {
        return;
    }
    QStringList blocks;
    for (const BlockId block : kAllBlocks) {
        if (WasRead(block)) {
            blocks.append(BlockWords(block));
        }
    }
    if (blocks.isEmpty()) {
        return;
    }
    const QString path = ChooseFile(FileAction::Save);
    if (path.isEmpty()) {
        return;
    }
    // The password and PIN open the device's GPRS account; a file is easily passed on, so they
    // go into it only when the technician says so.
    const bool secrets =
        WasRead(BlockId::Slave) &&
        AskYesNo(this,
                 QStringLiteral("Zapisać w pliku także hasło GPRS i PIN karty SIM?\n"
                                "Plik nie jest szyfrowany."),
                 QStringLiteral("IncludeSecretsBox"));
    QByteArray bytes;
    try {
        bytes = ProfileToJson(ReadBlocksProfile(), secrets);
    } catch (const ProfileError &error) {
        ShowErrorBox(this, QStringLiteral("Nie zapisano pliku %1:\n%2")
                               .arg(QDir::toNativeSeparators(path), error.Message()));
        return;
    }
    QString error;
    if (!SaveProfileFile(path, bytes, secrets, &error)) {
        ShowErrorBox(this, QStringLiteral("Nie zapisano pliku %1:\n%2")
                               .arg(QDir::toNativeSeparators(path), error));
        return;
    }
    ClearLog();
    AddLogLine(QStringLiteral("Zapisano do pliku %1").arg(QDir::toNativeSeparators(path)));
    QString contents = QStringLiteral("Dane w pliku: ") + blocks.join(QStringLiteral(", "));
    if (WasRead(BlockId::Slave)) {
        contents += secrets ? QStringLiteral(" (z hasłem i PIN-em)")
                            : QStringLiteral(" (bez hasła i PIN-u)");
    }
    AddLogLine(contents);
}

void TForm1::ButtonLoadProfileClick() {
    if (CommandRunning()) {
        return;
    }
    const QString path = ChooseFile(FileAction::Load);
    if (path.isEmpty()) {
        return;
    }
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowErrorBox(
            this, QStringLiteral("Nie wczytano pliku %1:\n%2").arg(shownPath, file.errorString()));
        return;
    }
    // The whole file is checked before anything is laid over the records, so a bad file
    // changes nothing.
    Profile profile;
    try {
        profile = ProfileFromJson(file.readAll());
    } catch (const ProfileError &error) {
        ShowErrorBox(this,
                     QStringLiteral("Nie wczytano pliku %1:\n%2").arg(shownPath, error.Message()));
        return;
    }
    LoadProfile({QStringLiteral("Wczytano z pliku %1").arg(shownPath), QStringLiteral("z pliku"),
                 QStringLiteral("Plik nie zawiera danych żadnego bloku"),
                 QStringLiteral("Bez zmian: plik zgadza się z odczytanymi danymi")},
                profile);
}

void TForm1::HistoryButtonClick() {
    if (CommandRunning() || m_history == nullptr || !m_history->Available()) {
        return;
    }
    // The records of the command just ended may still be on their way to the store; then the
    // dialog reads it through a connection of this thread.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_history->WaitForWriter();
    HistoryDialog dialog(m_history->Location(), m_history->Listing(CurrentPort()), this);
    QApplication::restoreOverrideCursor();
    if (dialog.exec() != QDialog::Accepted || !dialog.Chosen()) {
        return;
    }
    LoadHistoryRecord(*dialog.Chosen());
}

void TForm1::LoadHistoryRecord(const HistoryRecord &record) {
    if (CommandRunning()) {
        return;
    }
    const QString entry = QStringLiteral("wpis z %1 (%2 %3)")
                              .arg(HistoryLocalTime(record.Time), HistoryActionWords(record.Action),
                                   BlockWords(record.Block));
    Profile profile;
    try {
        profile = ProfileFromJson(record.After);
    } catch (const ProfileError &error) {
        ShowErrorBox(this,
                     QStringLiteral("Nie wczytano z historii %1:\n%2").arg(entry, error.Message()));
        return;
    }
    LoadProfile({QStringLiteral("Wczytano z historii %1").arg(entry),
                 QStringLiteral("z wpisu historii"),
                 QStringLiteral("Wpis historii nie zawiera danych żadnego bloku"),
                 QStringLiteral("Bez zmian: wpis historii zgadza się z odczytanymi danymi")},
                profile);
}

void TForm1::LoadProfile(const ProfileSource &source, const Profile &profile) {
    ClearLog();
    AddLogLine(source.Heading);
    bool inFile = false;
    bool applied = false;
    bool changed = false;
    for (const BlockId block : kAllBlocks) {
        if (!ProfileHasBlock(profile, block)) {
            continue;
        }
        inFile = true;
        // A record never read holds no device's values for the file to complete; the file's
        // values alone would be written as if they were the whole block.
        if (!WasRead(block)) {
            AddLogLine(QStringLiteral("Pominięto dane %1 %2: najpierw odczytaj je przyciskiem „%3”")
                           .arg(BlockWords(block), source.From, ::ReadCommand(block)));
            continue;
        }
        applied = true;
        const ProgramState before = m_state;
        OverlayStateBlock(block, profile, m_state);
        const QList<FieldDifference> changes =
            CompareStateBlock(block, before, m_state, IsOdometerLayout());
        for (const FieldDifference &change : changes) {
            AddLogLine(ChangeLine(change));
        }
        changed = changed || !changes.isEmpty();
    }
    if (!inFile) {
        AddLogLine(source.NoBlocks);
    } else if (applied && !changed) {
        AddLogLine(source.Same);
    }
}

void TForm1::closeEvent(QCloseEvent *event) {
    // Closing while a command talks to the device would hide the window and leave the command
    // running unseen (a slave write would go on to send its frames). The command ends first,
    // with its log and messages on screen, and the window closes after it.
    if (CommandRunning()) {
        m_closeRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm1::keyPressEvent(QKeyEvent *event) {
    // Escape must not close the programming window: only its close box ends the program.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
