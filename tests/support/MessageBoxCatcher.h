#pragma once

// Closes every message box that appears while it lives, and remembers what each said, so a
// GUI test can run a command that shows boxes without a person to click OK.

#include <QObject>
#include <QStringList>
#include <QTimer>

class MessageBoxCatcher : public QObject {
    Q_OBJECT
public:
    explicit MessageBoxCatcher(QObject *parent = nullptr);

    // "objectName|title|text|informative text" of each box closed, in order.
    QStringList boxes;
    // Only the main texts.
    QStringList Texts() const;

private:
    void Poll();
    QTimer m_timer;
};
