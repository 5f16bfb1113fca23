#pragma once

// Where labels go, as the command line's --printer and the station's job name it:
//
//   file:PATH           an existing folder: one new file per label, named by the label's name
//                       (its unit, or its port) and the time, never overwriting another;
//                       anything else: a file (or a device node such as a USB printer's) that
//                       each label is appended to
//   socket://HOST:PORT  a raw network printer (label printers listen on 9100): one connection
//                       per label, the label's bytes, then close
//   cups:QUEUE          a print server's queue, through its `lp` program (never a shell); the
//                       queue's name is letters, digits, '_', '.' and '-'
//
// Parse checks the text only; whether the printer is there is found out when a label is sent.

#include <QString>

struct PrinterDestination {
    enum class Kind { File, Socket, Cups };
    Kind Type = Kind::File;
    // File: the file or folder.
    QString Path;
    // Socket: the host (a name or an address) and the port.
    QString Host;
    quint16 Port = 0;
    // Cups: the queue.
    QString Queue;

    // Throws LabelError (BadDestination, BadSocketAddress, BadQueueName).
    static PrinterDestination Parse(const QString &dest);

    // The destination as it would be given again, for messages.
    QString Describe() const;
};
