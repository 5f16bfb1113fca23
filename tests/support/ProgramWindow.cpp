/*
 * Looks controls up by object name in the live form, so each call reads the window's present
 * state. FakeLinkProgram hands its fake link over to the program and keeps a plain pointer to it,
 * which Stop() clears.
 */
#include "ProgramWindow.h"

#include "FakeSerialLink.h"
#include "app/Application.h"
#include "app/Unit1.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

const QStringList &RuledButtons() {
    static const QStringList buttons = {
        QStringLiteral("Button1"),  QStringLiteral("Button2"),  QStringLiteral("Button4"),
        QStringLiteral("Button5"),  QStringLiteral("Button6"),  QStringLiteral("Button7"),
        QStringLiteral("Button8"),  QStringLiteral("Button9"),  QStringLiteral("Button11"),
        QStringLiteral("Button13"), QStringLiteral("Button14"), QStringLiteral("Button15"),
        QStringLiteral("Button12"), QStringLiteral("Button16")};
    return buttons;
}

QStringList EnabledRuledButtons(TForm1 &form) {
    QStringList names;
    for (const QString &name : RuledButtons()) {
        // A name missing from the form gives a null button here and crashes.
        if (FormButton(form, name)->isEnabled()) {
            names.append(name);
        }
    }
    return names;
}

QPushButton *FormButton(TForm1 &form, const QString &name) {
    return form.findChild<QPushButton *>(name);
}

// Empty parts are kept, so an empty log gives one empty string, not an empty list.
QStringList LogLines(TForm1 &form) {
    return form.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))
        ->toPlainText()
        .split(QLatin1Char('\n'));
}

void FakeLinkProgram::Start() {
    Stop();
    auto link = std::make_unique<FakeSerialLink>();
    // Taken before the move below, which leaves `link` null.
    m_link = link.get();
    m_app = new Programator(std::move(link));
    m_app->Form1().Link().SetTiming({150});
    m_app->Form1().SetPause([](int) {});
}

void FakeLinkProgram::Stop() {
    // Deleting null does nothing, so Stop() may run before Start() or twice.
    delete m_app;
    m_app = nullptr;
    m_link = nullptr;
}
