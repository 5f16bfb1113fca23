#include "Unit1.h"

#include "ui_Unit1.h"

#include "MessageBoxes.h"
#include "SettingsDialog.h"
#include "encoder/EncoderCodec.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"
#include "master/MasterCodec.h"
#include "slave/SlaveCodec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QThread>

namespace {

// Keeps a second command from starting while one runs; dialogs stay usable meanwhile.
class CommandScope {
public:
    explicit CommandScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~CommandScope() { m_flag = false; }
    CommandScope(const CommandScope &) = delete;
    CommandScope &operator=(const CommandScope &) = delete;

private:
    bool &m_flag;
};

const char kAborted[] = "Programowanie przerwane";

} // namespace

TForm1::TForm1(ProgramState &state, SerialLink &link, QWidget *parent)
    : QDialog(parent), m_ui(new Ui::TForm1), m_state(state), m_exchange(link, *this, this),
      m_pause([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }) {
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

    // The reply buffers live in the exchange; the hidden fields mirror them.
    connect(&m_exchange, &Exchange::ReplyStored, this, [this](int kind, const QString &text) {
        QLineEdit *fields[] = {nullptr, m_ui->Edit7, m_ui->Edit8, m_ui->Edit9};
        if (kind >= 1 && kind <= 3) {
            fields[kind]->setText(text);
        }
    });
    FormCreate();
}

TForm1::~TForm1() {
    delete m_ui;
}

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
}

void TForm1::SetSlavePauses(int framePauseMs, int gapMs) {
    m_slaveFramePauseMs = framePauseMs;
    m_slaveGapMs = gapMs;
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

void TForm1::ShowError(const ConversionError &error) {
    ShowErrorBox(this, error);
}

void TForm1::OpenDialog(QDialog *dialog) {
    if (dialog != nullptr) {
        dialog->exec();
    }
}

bool TForm1::CommandRunning() const {
    return m_commandRunning || m_exchange.IsBusy();
}

void TForm1::RunCommand(const std::function<void()> &command) {
    if (CommandRunning()) {
        return;
    }
    {
        CommandScope scope(m_commandRunning);
        command();
    }
    if (m_closeRequested) {
        m_closeRequested = false;
        close();
    }
}

bool TForm1::ReadBlock(int kind, const QString &startLine, const QString &successLine,
                       const std::function<void(const QString &reply)> &decode) {
    if (!m_exchange.ReadExchange(kind, startLine, successLine)) {
        return false;
    }
    try {
        decode(m_exchange.ReplyBuffer[kind]);
    } catch (const ConversionError &error) {
        ShowError(error);
        return false;
    }
    return true;
}

void TForm1::WriteBlock(const std::function<QString()> &buildFrame, const QString &startLine,
                        const QString &successLine) {
    ClearLog();
    QString frame;
    try {
        // Everything is checked before the port is opened: a refused text sends nothing.
        frame = buildFrame();
    } catch (const ConversionError &error) {
        ShowError(error);
        return;
    }
    m_exchange.WriteExchange(
        [&] {
            AddLogLine(startLine);
            m_exchange.SendFrame(frame);
            m_exchange.MarkWriteSent();
        },
        successLine, false);
}

void TForm1::Button1Click() {
    RunCommand([this] {
        if (ReadBlock(1, QStringLiteral("Programowanie - Odczyt GPS"),
                      QStringLiteral("Poprawnie odczytane dane GPS"), [this](const QString &reply) {
                          DecodeEncoderReply(reply, m_state.Encoder);
                      })) {
            for (QPushButton *button :
                 {m_ui->Button2, m_ui->Button4, m_ui->Button5, m_ui->Button6, m_ui->Button7}) {
                button->setEnabled(true);
            }
        }
    });
}

void TForm1::Button2Click() {
    RunCommand([this] {
        WriteBlock(
            [this] {
                return BuildEncoderFrame(m_state.Encoder, m_ui->Edit1->text(), m_ui->Edit2->text());
            },
            QStringLiteral("Programowanie - Zapis GPS"),
            QStringLiteral("Poprawnie zapisane dane GPS"));
    });
}

void TForm1::Button8Click() {
    RunCommand([this] {
        if (ReadBlock(2, QStringLiteral("Programowanie - Odczyt Master"),
                      QStringLiteral("Poprawnie odczytane dane Master"),
                      [this](const QString &reply) { DecodeMasterReply(reply, m_state.Master); })) {
            for (QPushButton *button : {m_ui->Button9, m_ui->Button11, m_ui->Button13}) {
                button->setEnabled(true);
            }
        }
    });
}

void TForm1::Button9Click() {
    RunCommand([this] {
        WriteBlock(
            [this] {
                return BuildMasterFrame(m_state.Master, m_ui->Edit4->text(), m_ui->Edit5->text());
            },
            QStringLiteral("Programowanie - Zapis MASTER"),
            QStringLiteral("Poprawnie zapisane dane Master"));
    });
}

void TForm1::Button14Click() {
    RunCommand([this] {
        QString caption = m_ui->Label3->text();
        if (ReadBlock(3, QStringLiteral("Programowanie - Odczyt Slave"),
                      QStringLiteral("Poprawnie odczytane dane Slave"), [&](const QString &reply) {
                          DecodeSlaveReply(reply, m_state.Slave, caption);
                      })) {
            m_ui->Label3->setText(caption);
            ApplySlaveVersionRule();
        }
    });
}

bool TForm1::IsOdometerLayout() const {
    return ::IsOdometerLayout(m_ui->Label3->text());
}

void TForm1::ApplySlaveVersionRule() {
    m_ui->Button12->setEnabled(true);
    m_ui->Button15->setEnabled(true);
    m_ui->Button16->setEnabled(IsOdometerLayout());
}

void TForm1::VerifySlaveVersion() {
    m_state.SlaveVersionVerified = false;
    if (!m_exchange.ReadExchange(3, QStringLiteral("Weryfkacja - Odczyt Slave "),
                                 QStringLiteral("Weryfikacja odczytane dane Slave"))) {
        return;
    }
    DecodeSlaveVerification();
    ApplySlaveVersionRule();
}

void TForm1::DecodeSlaveVerification() {
    if (SlaveVersionMatches(m_ui->Label3->text(), m_exchange.ReplyBuffer[3])) {
        AddLogLine(QStringLiteral("Poprawna wersja kodera"));
        m_state.SlaveVersionVerified = true;
    } else {
        AddLogLine(QStringLiteral("Błędna wersja kodera"));
        m_state.SlaveVersionVerified = false;
        ShowMessage(this, QStringLiteral("Błąd wersji kodera!. Odczytaj ponownie"));
    }
}

void TForm1::SendSlaveFrame(const QString &frame1, const QString &frame2) {
    if (m_state.SlaveFrameNumber == 1) {
        AddLogLine(QStringLiteral("Programowanie - Zapis SLAVE 1"));
        m_exchange.SendFrame(frame1);
    }
    m_pause(m_slaveFramePauseMs);
    if (m_state.SlaveFrameNumber == 2) {
        AddLogLine(QStringLiteral("Programowanie - Zapis SLAVE 2"));
        m_exchange.SendFrame(frame2);
    }
    m_exchange.MarkWriteSent();
}

void TForm1::Button15Click() {
    RunCommand([this] {
        VerifySlaveVersion();
        if (!m_state.SlaveVersionVerified) {
            AddLogLine(QString::fromUtf8(kAborted));
            return;
        }
        // Both frames are built and checked before the first one goes out: never half a block.
        QString frame1;
        QString frame2;
        try {
            const QString block = BuildSlaveBlock(m_state.Slave, IsOdometerLayout());
            frame1 = BuildSlaveFrame(block, m_ui->Edit4->text(), 1);
            frame2 = BuildSlaveFrame(block, m_ui->Edit4->text(), 2);
        } catch (const ConversionError &error) {
            ShowError(error);
            AddLogLine(QString::fromUtf8(kAborted));
            return;
        }
        m_state.SlaveFrameNumber = 1;
        if (!m_exchange.WriteExchange([&] { SendSlaveFrame(frame1, frame2); },
                                      QStringLiteral("Poprawnie zapisane dane SLAVE 1"), true)) {
            AddLogLine(QString::fromUtf8(kAborted));
            return;
        }
        m_pause(m_slaveGapMs);
        m_state.SlaveFrameNumber = 2;
        m_exchange.WriteExchange([&] { SendSlaveFrame(frame1, frame2); },
                                 QStringLiteral("Poprawnie zapisane dane Slave 2"), false);
    });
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
