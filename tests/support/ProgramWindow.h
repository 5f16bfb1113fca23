#pragma once

// What the window tests share: the buttons the programming window's enabling rules govern, its
// log as the technician reads it, the whole program on a fake serial link, controls found by
// name, and modal windows answered from a timer.

#include <QApplication>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class FakeSerialLink;
class Programator;
class QPushButton;
class TForm1;

// Every push button of the programming window that the enabling rules govern, in the order
// the window lists them.
const QStringList &RuledButtons();
// Those of RuledButtons() that can be clicked now, in the same order.
QStringList EnabledRuledButtons(TForm1 &form);
QPushButton *FormButton(TForm1 &form, const QString &name);
// The log's lines as shown, empty ones included.
QStringList LogLines(TForm1 &form);

// The whole program on a fake serial link, with a short reply time-out and the slave write's
// pauses skipped.
class FakeLinkProgram {
public:
    FakeLinkProgram() = default;
    FakeLinkProgram(const FakeLinkProgram &) = delete;
    FakeLinkProgram &operator=(const FakeLinkProgram &) = delete;
    ~FakeLinkProgram() { Stop(); }

    void Start();
    void Stop();

    Programator *App() const { return m_app; }
    FakeSerialLink *Link() const { return m_link; }

private:
    Programator *m_app = nullptr;
    FakeSerialLink *m_link = nullptr;
};

// The child widget of `parent` with that objectName. A missing one ends the run naming both,
// since every later step on it would only crash.
template <typename T> T *Child(QWidget &parent, const QString &name) {
    T *child = parent.findChild<T *>(name);
    if (child == nullptr) {
        qFatal("%s has no %s", qPrintable(parent.objectName()), qPrintable(name));
    }
    return child;
}

// Runs `act` once on the first modal window of type T that shows. It keeps looking while
// modal loops run, so a window slow to come up is never left open with nobody to close it.
template <typename T> void OnModal(QObject *context, std::function<void(T *)> act) {
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, context, [timer, act] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start(10);
}
