/*
 * Works the programming window through its own click handlers and judges a command by the last
 * line of its log. Byte counts come from the stored reply and the built request, not from the
 * port.
 */
#include "WindowCommands.h"

#include "Table.h"

#include "app/Unit1.h"
#include "link/Frames.h"

#include <QPlainTextEdit>

const ReadBlock kReadBlocks[3] = {
    {"encoder/GPS", 1, &TForm1::Button1Click},
    {"master", 2, &TForm1::Button8Click},
    {"slave", 3, &TForm1::Button14Click},
};

QString Ms(double value) {
    return Ms(value, 2);
}

QString LastLogLine(TForm1 &form) {
    const auto *memo = form.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    if (memo == nullptr) {
        return QString();
    }
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

bool ReadSucceeded(TForm1 &form) {
    return LastLogLine(form).startsWith(QStringLiteral("Poprawnie odczytane"));
}

// A stored reply of 20 characters ending in CR counts 21, without the CR 22.
int ReplyWireBytes(const QString &stored) {
    return static_cast<int>(stored.size()) + 1 + (stored.endsWith(QLatin1Char('\r')) ? 0 : 1);
}

int RequestWireBytes(int kind) {
    return static_cast<int>(ReadRequest(kind).size());
}
