#pragma once

// A production station's job: what the operator's window programs, fixed before it opens and
// not changeable in it. A JSON file, with whole-line // comments allowed so that an example
// can explain itself:
//
//   name     the job's name, shown in the window and kept in the history
//   profile  the profile every unit gets
//   vars     optional: per-unit values (CSV); a first column `unit` keys them by the code the
//            operator scans
//   slots    [{label, port}]: each fixture socket, by its name in /dev/serial/by-path or a path
//   label    optional: {template, printer}, a label after every verified unit
//   history  optional: the store, as --history takes it; the usual default otherwise
//
// Relative file paths are taken from the job file's folder, so a job and its files move
// together. The parser checks the file's own shape; the files it names are loaded and checked
// by the station before the window opens.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct StationJobError {
    enum class Kind {
        // The file cannot be read; Detail: the system's reason.
        Unreadable,
        // Not a JSON object (after the comment lines); Detail: the parser's reason.
        NotJson,
        // A key the job does not know; Detail: the key (a typo must not pass unseen).
        UnknownKey,
        // A required key is missing or empty; Detail: the key.
        Missing,
        // A key holds the wrong kind of value; Detail: the key.
        WrongType,
        // No slot at all.
        NoSlots,
        // Two slots share a label; Detail: the label.
        DuplicateLabel,
        // Two slots name one port; Detail: the port.
        DuplicatePort,
    };
    Kind What = Kind::NotJson;
    QString Detail;
    // The slot (0-based) the fault is in; -1 when it is not in one.
    int Slot = -1;
    // NotJson: the line (1-based, as an editor counts) the fault is on; 0 when the text is JSON
    // but not an object. Also the number at the start of Detail.
    int Line = 0;
};

struct StationSlot {
    QString Label;
    // As the job names it, and the path it is opened by.
    QString Port;
    QString Path;
};

struct StationLabel {
    QString Template; // a path
    QString Printer;  // as --printer takes it
};

struct StationJob {
    QString File;
    QString Name;
    QString Profile;
    // Empty: no vars file.
    QString Vars;
    QList<StationSlot> Slots;
    std::optional<StationLabel> Label;
    // Null: the usual default (PROGRAMATOR_HISTORY, else the default file).
    QString History;
};

// The text without its whole-line // comments (a line whose first non-blank characters are
// //, and which does not start inside a string); each comment line stays as an empty line, so
// the text keeps its lines and a line counted in it is the line an editor shows.
QByteArray WithoutCommentLines(const QByteArray &text);

// Parses a job's text. `folder` resolves relative file paths; `serialDir` the bare slot names
// (SerialLinksDirectory()/by-path). Throws StationJobError.
StationJob ParseStationJob(const QByteArray &text, const QString &folder, const QString &serialDir);
// Reads and parses a job file. Throws StationJobError.
StationJob LoadStationJob(const QString &path);

// A commented example job, for `station-job --init`.
QByteArray StationJobExample();
