#pragma once

// What the measurements of the programming window share: the blocks it reads and writes, the
// time of bytes on the line, and how a command's outcome shows in its log.

#include <QString>

class TForm1;

// Start, eight data bits and stop: ten bits per byte at 9600 baud.
constexpr double kMsPerByte = 10.0 * 1000.0 / 9600.0;

constexpr double kReadOverheadBudgetMs = 5.0;

struct ReadBlock {
    const char *name;
    int kind;
    void (TForm1::*command)();
};

extern const ReadBlock kReadBlocks[3];

// Milliseconds as the window's tables show them, two places.
QString Ms(double value);

// The last line the command logged.
QString LastLogLine(TForm1 &form);
bool ReadSucceeded(TForm1 &form);

// Characters of the reply line on the wire: the stored reply lacks the leading ':' and keeps
// the CR.
int ReplyWireBytes(const QString &stored);

// The request's characters on the wire: the device answers only after its CR has arrived, so
// they are part of the line time too (its echo comes back while it is sent).
int RequestWireBytes(int kind);
