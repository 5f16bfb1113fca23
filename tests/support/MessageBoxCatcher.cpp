/*
 * Polls the application's top-level windows with a timer, which also fires inside a message box's
 * own event loop, and so closes boxes whose caller is blocked waiting for an answer.
 */
#include "MessageBoxCatcher.h"

#include <QApplication>
#include <QMessageBox>

MessageBoxCatcher::MessageBoxCatcher(QObject *parent) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxCatcher::Poll);
    m_timer.start(10);
}

QStringList MessageBoxCatcher::Texts() const {
    QStringList texts;
    for (const QString &box : boxes) {
        texts.append(box.section(QLatin1Char('|'), 2, 2));
    }
    return texts;
}

void MessageBoxCatcher::Poll() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box != nullptr && box->isVisible()) {
            boxes.append(box->objectName() + QLatin1Char('|') + box->windowTitle() +
                         QLatin1Char('|') + box->text() + QLatin1Char('|') +
                         box->informativeText());
            // Hides the box, so the next poll does not record it twice.
            box->done(QMessageBox::Ok);
        }
    }
}
