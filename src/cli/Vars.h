#pragma once

// Per-device values for a production batch: a CSV file whose first column names the device
// (its port path, the serial number of its USB adapter, the USB socket it is plugged into, as
// its name in /dev/serial/by-path, or the unit's identity, a code scanned from the tracker) and
// whose other columns are profile keys ("slave.PhoneNumber", "master.RoutePort[3]"), its
// access codes ("code", "new_code") or, after a first column naming a port, its unit ("unit").
// Every cell is checked the way a profile value is, before any port is opened.

#include "link/PortNaming.h"
#include "profile/Profile.h"
#include "session/DeviceSession.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// A vars file that cannot be used; the message names the row and column, never a secret value.
struct VarsError {
    QString Message;
};

// One checked profile cell of a row.
struct VarsCell {
    BlockId Block = BlockId::Encoder;
    QString Field;    // "PhoneNumber", "RoutePort"
    int Index = -1;   // a table entry's index, -1 for a plain field
    QJsonValue Value; // typed as the profile holds it
};

// What one device gets on top of the shared profile.
struct DeviceVars {
    int Row = 0; // the line in the file the row begins on (the header is row 1)
    QList<VarsCell> Cells;
    std::optional<QString> Code;
    std::optional<QString> NewCode;
    // The unit's identity: the key of a row of a table by unit, or the cell of a `unit` column
    // that is not the first; nullopt when the row names none.
    std::optional<QString> Unit;

    bool Holds(BlockId block) const;
};

// The rows of a checked vars file by their first column's value.
struct VarsTable {
    bool BySerial = false; // first column "serial" rather than "port"
    bool BySlot = false;   // first column "slot": a name in /dev/serial/by-path
    // First column "unit": the rows are keyed by a unit's identity (a scanned code), not by a
    // port; a device gets its row when its unit is named, never by the port it is on.
    bool ByUnit = false;
    QMap<QString, DeviceVars> Rows;
};

// The cells of a CSV text as RFC 4180 has them: comma separated; a line ends in CRLF, LF or a
// lone CR, and the last line's end may be left out; a cell in double quotes may hold commas,
// line breaks and quotes (doubled: ""); blanks belong to the cell. Throws VarsError, naming the
// line the fault is on ("row 4: ..."), for a quote that is never closed, a quote inside a cell
// that does not begin with one, and text after a cell's closing quote: the cell's value would
// be a guess. `lines`, when given, gets the line each row begins on (the first is 1); a quoted
// cell's line breaks count, so a row is named as an editor shows it.
QList<QStringList> ParseCsv(const QString &text, QList<int> *lines = nullptr);

// Reads and checks a whole vars file (UTF-8, a BOM allowed). Throws VarsError for: text that is
// not UTF-8; a missing or unknown first column; a column that is not a key a profile holds
// (refused by its name, whatever its cells hold), a table named without its entry or a single
// value with one; a column given twice; a row of the wrong width; a device named twice; and
// any cell a profile would refuse ("row 4, column slave.SimPin: ..."); a unit named by two rows
// (as their key or in a unit column). An empty cell leaves that field as the shared profile
// has it, and an empty unit cell gives the row no unit.
VarsTable ParseVars(const QByteArray &bytes);

// The rows by port: by the name a port of the run (`ports`) was given when the row names that
// port, else by the row's own path. Paths are compared with their symbolic links resolved, so
// a device's kernel name, its /dev/serial/by-id and /dev/serial/by-path names are one port.
// Serial numbers are looked up among `detected`, slots in `serialDir`/by-path. Throws VarsError
// for a row that names no known device, a serial number that several ports of the run share
// (naming them: a slot tells them apart), and two rows that name one device. A table by unit
// names no port: its rows come by their unit (VarsForUnit), and the map is empty.
QMap<QString, DeviceVars> VarsByPort(const VarsTable &table, const QList<DetectedPort> &detected,
                                     const QStringList &ports = {},
                                     const QString &serialDir = SerialLinksDirectory());

// The row of `port`, one of the ports of a run (`ports`: a watch's present ports), or nullptr
// when no row names it (always for a table by unit). Throws VarsError when its adapter's serial
// number keys the rows and another port of the run shares it.
const DeviceVars *VarsForPort(const VarsTable &table, const QString &port,
                              const QList<DetectedPort> &detected, const QStringList &ports,
                              const QString &serialDir = SerialLinksDirectory());

// The row of the unit `unit` of a table keyed by unit (ByUnit), or nullptr when no row names it
// or the table is keyed otherwise. The code is compared as written, blanks at its ends aside.
const DeviceVars *VarsForUnit(const VarsTable &table, const QString &unit);

// Lays a device's cells of one block over `state` (after the shared profile); a table entry
// changes only its own element. Throws ProfileError when the result cannot be used.
void ApplyVars(BlockId block, const DeviceVars &vars, ProgramState &state);
