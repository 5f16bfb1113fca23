#pragma once

// Closes every message box as soon as it is shown and remembers its text, so a measuring run
// never stops at a modal box. Event-driven rather than polled: a polling timer would itself
// use the processor time being measured.

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class BoxCloser : public QObject {
public:
    BoxCloser() { qApp->installEventFilter(this); }
    ~BoxCloser() override { qApp->removeEventFilter(this); }
    BoxCloser(const BoxCloser &) = delete;
    BoxCloser &operator=(const BoxCloser &) = delete;

    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                texts.append(box->text());
                QPointer<QMessageBox> guard(box);
                QTimer::singleShot(0, this, [guard] {
                    if (guard) {
                        guard->done(QMessageBox::Ok);
                    }
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
