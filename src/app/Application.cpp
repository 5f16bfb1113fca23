#include "Application.h"

#include "Unit1.h"
#include "Unit9.h"
#include "WindowHistory.h"
#include "link/PortNaming.h"
#include "link/QtSerialLink.h"
#include "session/WireTrace.h"
#include "ui/encoder/Unit2.h"
#include "ui/encoder/Unit3.h"
#include "ui/encoder/Unit4.h"
#include "ui/encoder/Unit5.h"
#include "ui/master/Unit6.h"
#include "ui/master/Unit8.h"
#include "ui/slave/Unit10.h"
#include "ui/slave/Unit7.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QStyleFactory>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

// Runs `action` once, from the event loop, after the watched window's first paint has been
// handed to the screen.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget &window, std::function<void()> action) : m_action(std::move(action)) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !m_queued) {
            m_queued = true;
            watched->removeEventFilter(this);
            // Queued: the paint, its children's and the flush to the screen finish first.
            QMetaObject::invokeMethod(
                this, [this] { m_action(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_action;
    bool m_queued = false;
};

} // namespace

void ApplyLookAndFeel(QApplication &app) {
    // The windows are laid out for an 8-point sans font at 96 dpi; take the closest one the
    // system has, metric-compatible where possible.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    // The substitute runs a few percent wider than the font the windows were drawn for; the
    // longest captions ("Czas automatycznego zapisu [*1/4s]") must still end before their field.
    font.setLetterSpacing(QFont::PercentageSpacing, 96);
    app.setFont(font);
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion"))) {
        app.setStyle(style);
    }
    // Group box captions sit on the frame line, half a text line below the box's top, as the
    // windows were drawn; the controls inside are placed for that.
    app.setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0px 2px; }"));
}

namespace {

// The real serial port, traced when PROGRAMATOR_TRACE names a file; a file that cannot be
// opened is said once and the program runs untraced.
std::unique_ptr<SerialLink> ProductionLink() {
    QString error;
    auto link = TraceIfRequested(std::make_unique<QtSerialLink>(),
                                 qEnvironmentVariable(kWireTraceSetting), &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s: %s; running without a trace.\n", kWireTraceSetting,
                     qPrintable(error));
    }
    return link;
}

} // namespace

Programator::Programator(std::unique_ptr<SerialLink> link)
    : m_link(link ? std::move(link) : ProductionLink()) {
    m_form9 = std::make_unique<TForm9>();
    m_form9->SetProgrammingWindow([this] { return &Form1(); });
    // Building the other nine windows takes longer than the port window itself; none of them
    // can be seen before "Akceptuj", so they are built right after the port window is on the
    // screen instead of before it. The same holds for asking the system what is behind each
    // port (a walk through its device tree): it only shows in a tooltip, which nobody can hover
    // before the window is there.
    m_firstPaintWatcher = std::make_unique<FirstPaintWatcher>(*m_form9, [this] {
        DetectPorts();
        CreateHiddenWindows();
    });
}

TForm9 &Programator::Form9() {
    DetectPorts();
    return *m_form9;
}

void Programator::ShowPortWindow() {
    m_form9->show();
}

void Programator::DetectPorts() {
    if (m_portsDetected) {
        return;
    }
    m_portsDetected = true;
    m_form9->ShowPortChoices(DetectPortChoices());
}

void Programator::CreateHiddenWindows() {
    if (m_form1) {
        return;
    }
    m_history = std::make_unique<WindowHistory>();
    m_form1 = std::make_unique<TForm1>(m_state, *m_link);
    m_form1->AttachHistory(m_history.get());
    m_form2 = std::make_unique<TForm2>(m_state.Encoder, m_form1.get());
    m_form3 = std::make_unique<TForm3>(m_state.Encoder, m_form1.get());
    m_form4 = std::make_unique<TForm4>(m_state.Encoder, m_form1.get());
    m_form5 = std::make_unique<TForm5>(m_state.Encoder, m_form1.get());
    m_form6 = std::make_unique<TForm6>(m_state.Master, m_form1.get());
    m_form7 = std::make_unique<TForm7>(m_state.Slave, m_form1.get());
    m_form8 = std::make_unique<TForm8>(m_state.Master, m_form1.get());
    m_form10 = std::make_unique<TForm10>(m_state.Slave, m_form1.get());
    m_form1->AttachDialogs({m_form2.get(), m_form3.get(), m_form4.get(), m_form5.get(),
                            m_form6.get(), m_form7.get(), m_form8.get(), m_form10.get()});
    // Last: the writer's thread opening the store must not hold up the windows.
    m_history->Start();
}

WindowHistory &Programator::History() {
    CreateHiddenWindows();
    return *m_history;
}

TForm1 &Programator::Form1() {
    CreateHiddenWindows();
    return *m_form1;
}

TForm2 &Programator::Form2() {
    CreateHiddenWindows();
    return *m_form2;
}

TForm3 &Programator::Form3() {
    CreateHiddenWindows();
    return *m_form3;
}

TForm4 &Programator::Form4() {
    CreateHiddenWindows();
    return *m_form4;
}

TForm5 &Programator::Form5() {
    CreateHiddenWindows();
    return *m_form5;
}

TForm6 &Programator::Form6() {
    CreateHiddenWindows();
    return *m_form6;
}

TForm7 &Programator::Form7() {
    CreateHiddenWindows();
    return *m_form7;
}

TForm8 &Programator::Form8() {
    CreateHiddenWindows();
    return *m_form8;
}

TForm10 &Programator::Form10() {
    CreateHiddenWindows();
    return *m_form10;
}

Programator::~Programator() {
    m_firstPaintWatcher.reset();
    // Dialogs are children of the programming window; release them before it goes.
    m_form10.reset();
    m_form8.reset();
    m_form7.reset();
    m_form6.reset();
    m_form5.reset();
    m_form4.reset();
    m_form3.reset();
    m_form2.reset();
    m_form9.reset();
    m_form1.reset();
    // Every record handed over is stored or spooled before the program ends.
    m_history.reset();
}
