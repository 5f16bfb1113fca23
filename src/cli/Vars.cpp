#include "Vars.h"

#include "link/TextHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QString kPortColumn = QStringLiteral("port");
const QString kSerialColumn = QStringLiteral("serial");
const QString kSlotColumn = QStringLiteral("slot");
const QString kCodeColumn = QStringLiteral("code");
const QString kNewCodeColumn = QStringLiteral("new_code");
const QString kUnitColumn = QStringLiteral("unit");
constexpr int kTableSize = 8;

struct Column {
    QString Name;
    BlockId Block = BlockId::Encoder;
    QString Field;
    int Index = -1;
};

[[noreturn]] void Fail(const QString &message) {
    throw VarsError{message};
}

QString Where(int row, const QString &column) {
    return QCoreApplication::translate("Vars", "row %1, column %2").arg(row).arg(column);
}

// "slave.PhoneNumber" or "master.RoutePort[3]"; false when the name is not shaped like a key.
bool SplitKey(const QString &name, Column &column) {
    static const QRegularExpression shape(
        QStringLiteral("^([a-z]+)\\.([A-Za-z][A-Za-z0-9]*)(?:\\[([0-9])\\])?$"));
    const QRegularExpressionMatch match = shape.match(name);
    if (!match.hasMatch()) {
        return false;
    }
    const std::optional<BlockId> block = BlockFromKey(match.capturedView(1));
    if (!block) {
        return false;
    }
    column.Name = name;
    column.Block = *block;
    column.Field = match.captured(2);
    column.Index = match.hasCaptured(3) ? match.captured(3).toInt() : -1;
    return true;
}

// A one-field profile holding `value` at the column's key (a table entry fills the whole table
// with it, so the entry is checked exactly as a profile checks each element).
QByteArray OneFieldProfile(const Column &column, const QJsonValue &value) {
    QJsonValue held = value;
    if (column.Index >= 0) {
        QJsonArray table;
        for (int i = 0; i < kTableSize; ++i) {
            table.append(value);
        }
        held = table;
    }
    const QJsonObject root{{QStringLiteral("programator-profile"), kProfileVersion},
                           {BlockKey(column.Block), QJsonObject{{column.Field, held}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool IsWrongType(const ProfileError &error) {
    // A cell is text, so the JSON type it is read as is only our guess: a refusal of that type
    // means "try the next reading", never the reason to report.
    return error.Kind() == RefusalKind::WrongType;
}

// The cell as the JSON value the profile accepts for the column: a text, an integer or a
// check box. The refusal of the reading whose type fits is the one reported.
QJsonValue CheckedValue(const Column &column, const QString &text, int row) {
    QList<QJsonValue> readings{QJsonValue(text)};
    bool isNumber = false;
    const qlonglong number = text.trimmed().toLongLong(&isNumber);
    if (isNumber) {
        readings.append(QJsonValue(number));
    }
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        readings.append(QJsonValue(text == QLatin1String("true")));
    }
    std::optional<ProfileError> fitting;
    std::optional<ProfileError> first;
    for (const QJsonValue &reading : readings) {
        try {
            ProfileFromJson(OneFieldProfile(column, reading));
            return reading;
        } catch (const ProfileError &error) {
            if (!first) {
                first = error;
            }
            if (!IsWrongType(error) && !fitting) {
                fitting = error;
            }
        }
    }
    const ProfileError &reported = fitting ? *fitting : *first;
    // The profile's key would name the whole table; the column names the entry.
    Fail(Where(row, column.Name) + QStringLiteral(": ") + reported.Reason());
}

} // namespace

bool DeviceVars::Holds(BlockId block) const {
    return std::any_of(Cells.cbegin(), Cells.cend(),
                       [block](const VarsCell &cell) { return cell.Block == block; });
}

QList<QStringList> ParseCsv(const QString &text, QList<int> *lines) {
    // Where the reader stands: at the start of a cell, inside a plain cell, inside quotes, or
    // just after a quote inside quotes (the cell's end, or the first of a doubled quote).
    enum class At { CellStart, Plain, Quoted, QuoteInQuoted };
    QList<QStringList> rows;
    QList<int> starts;
    QStringList row;
    QString cell;
    At at = At::CellStart;
    // The line the reader is on, counting the line breaks inside quoted cells too: a file is
    // fixed in an editor, which knows lines, not records.
    int line = 1;
    int rowStart = 1;
    int quoteLine = 1; // where the open quote is
    const auto refuse = [](int where, const char *what) {
        Fail(QCoreApplication::translate("Vars", "row %1: %2")
                 .arg(where)
                 .arg(QCoreApplication::translate("Vars", what)));
    };
    const auto endCell = [&] {
        row.append(cell);
        cell.clear();
        at = At::CellStart;
    };
    const auto endRow = [&] {
        endCell();
        rows.append(row);
        starts.append(rowStart);
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool lineEnd = c == QLatin1Char('\r') || c == QLatin1Char('\n');
        // CRLF, LF and a lone CR each end one line, inside quotes or not.
        const bool crlf =
            c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n');
        if (at == At::Quoted) {
            if (c == QLatin1Char('"')) {
                at = At::QuoteInQuoted;
            } else {
                cell += c; // commas and line breaks inside quotes are the cell's own
                if (lineEnd && !crlf) {
                    ++line;
                }
            }
            continue;
        }
        if (at == At::QuoteInQuoted && c == QLatin1Char('"')) {
            cell += c;
            at = At::Quoted;
            continue;
        }
        if (c == QLatin1Char(',')) {
            endCell();
        } else if (lineEnd) {
            if (crlf) {
                ++i;
            }
            endRow();
            ++line;
            rowStart = line;
        } else if (at == At::QuoteInQuoted) {
            refuse(line, QT_TRANSLATE_NOOP("Vars", "text after the closing quote of a cell; "
                                                   "quote the whole cell"));
        } else if (c == QLatin1Char('"')) {
            if (at != At::CellStart) {
                refuse(line,
                       QT_TRANSLATE_NOOP("Vars", "a quote inside a cell that does not begin with "
                                                 "one; quote the whole cell and double the quote"));
            }
            at = At::Quoted;
            quoteLine = line;
        } else {
            cell += c;
            at = At::Plain;
        }
    }
    if (at == At::Quoted) {
        refuse(quoteLine, QT_TRANSLATE_NOOP("Vars", "a quoted cell is never closed"));
    }
    // A file that ends with its last line's end has nothing more to add.
    if (at != At::CellStart || !row.isEmpty()) {
        endRow();
    }
    if (lines != nullptr) {
        *lines = starts;
    }
    return rows;
}

VarsTable ParseVars(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        Fail(QCoreApplication::translate("Vars", "the file is not UTF-8 text"));
    }
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    QList<int> lines;
    const QList<QStringList> rows = ParseCsv(text, &lines);
    if (rows.isEmpty()) {
        Fail(QCoreApplication::translate("Vars", "the file has no header row"));
    }

    const QStringList header = rows.constFirst();
    VarsTable table;
    const QString first = header.constFirst().trimmed();
    if (first == kSerialColumn) {
        table.BySerial = true;
    } else if (first == kSlotColumn) {
        table.BySlot = true;
    } else if (first == kUnitColumn) {
        table.ByUnit = true;
    } else if (first != kPortColumn) {
        Fail(QCoreApplication::translate(
            "Vars", "row 1: the first column must be \"port\", \"serial\", \"slot\" or \"unit\""));
    }
    QList<Column> columns;
    QStringList seen;
    for (qsizetype c = 1; c < header.size(); ++c) {
        const QString name = header.at(c).trimmed();
        if (seen.contains(name) || (table.ByUnit && name == kUnitColumn)) {
            Fail(Where(1, name) +
                 QCoreApplication::translate("Vars", ": the column is given twice"));
        }
        seen.append(name);
        Column column;
        column.Name = name;
        const bool code =
            name == kCodeColumn || name == kNewCodeColumn || (name == kUnitColumn && !table.ByUnit);
        // Every column is checked by its name, whatever its cells hold: a misspelt key whose
        // cells are all empty would otherwise pass unnoticed.
        const ProfileKeyShape shape = code || !SplitKey(name, column)
                                          ? ProfileKeyShape::None
                                          : ShapeOfProfileKey(BlockKey(column.Block), column.Field);
        if (!code && shape == ProfileKeyShape::None) {
            Fail(Where(1, name.isEmpty() ? QStringLiteral("%1").arg(c + 1) : name) +
                 QCoreApplication::translate(
                     "Vars", ": not a profile key (block.Field or block.Field[i]), code, "
                             "new_code or unit"));
        }
        if (column.Index >= kTableSize) {
            Fail(Where(1, name) +
                 QCoreApplication::translate("Vars", ": a table has the entries [0] to [%1]")
                     .arg(kTableSize - 1));
        }
        if (shape == ProfileKeyShape::Table && column.Index < 0) {
            Fail(Where(1, name) + QCoreApplication::translate(
                                      "Vars", ": a table; a column names one entry, %1[0] to "
                                              "%1[%2]")
                                      .arg(name)
                                      .arg(kTableSize - 1));
        }
        if (shape == ProfileKeyShape::Value && column.Index >= 0) {
            Fail(Where(1, name) +
                 QCoreApplication::translate("Vars", ": not a table, so it takes no [i]"));
        }
        columns.append(column);
    }

    // The unit each row gives, and the row that gave it first: one unit is one tracker, and two
    // rows for it would program two trackers alike or pick one of them by chance.
    QMap<QString, int> unitRows;
    const auto noteUnit = [&](const QString &unit, int row, const QString &columnName) {
        const auto earlier = unitRows.constFind(unit);
        if (earlier != unitRows.cend()) {
            Fail(Where(row, columnName) +
                 QCoreApplication::translate("Vars", ": the unit %1 is named by row %2 as well")
                     .arg(unit)
                     .arg(earlier.value()));
        }
        unitRows.insert(unit, row);
    };
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &cells = rows.at(r);
        // A row is named by the line it begins on: a quoted cell may hold line breaks.
        const int row = lines.at(r);
        // A blank line (an editor's last newline, say) is no device.
        if (cells.size() == 1 && cells.constFirst().trimmed().isEmpty()) {
            continue;
        }
        if (cells.size() != header.size()) {
            Fail(QCoreApplication::translate("Vars", "row %1: %2 cells, the header has %3")
                     .arg(row)
                     .arg(cells.size())
                     .arg(header.size()));
        }
        QString device = cells.constFirst().trimmed();
        if (device.isEmpty()) {
            Fail(Where(row, first) + QCoreApplication::translate("Vars", ": empty"));
        }
        if (!table.BySerial && !table.BySlot && !table.ByUnit) {
            device = PortPathFromUser(device);
        }
        if (table.ByUnit) {
            noteUnit(device, row, first);
        }
        if (table.Rows.contains(device)) {
            Fail(Where(row, first) +
                 QCoreApplication::translate("Vars", ": the device is named by row %1 as well")
                     .arg(table.Rows.value(device).Row));
        }
        DeviceVars vars;
        vars.Row = row;
        if (table.ByUnit) {
            vars.Unit = device;
        }
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const Column &column = columns.at(c);
            const QString cell = cells.at(c + 1);
            if (cell.isEmpty()) {
                continue;
            }
            if (column.Name == kUnitColumn) {
                // A scanned code is matched as written; only the blanks an editor leaves at
                // its ends are not the code's.
                const QString unit = cell.trimmed();
                if (unit.isEmpty()) {
                    continue;
                }
                noteUnit(unit, row, column.Name);
                vars.Unit = unit;
                continue;
            }
            if (column.Name == kCodeColumn || column.Name == kNewCodeColumn) {
                // The code itself is never repeated.
                if (!IsHexText(cell, 8)) {
                    Fail(Where(row, column.Name) +
                         QCoreApplication::translate("Vars",
                                                     ": must be exactly 8 hexadecimal digits"));
                }
                (column.Name == kCodeColumn ? vars.Code : vars.NewCode) = cell.toUpper();
                continue;
            }
            vars.Cells.append(
                {column.Block, column.Field, column.Index, CheckedValue(column, cell, row)});
        }
        table.Rows.insert(device, vars);
    }
    return table;
}

namespace {

// The link of a slot: its name in `serialDir`/by-path, or the full path of that link.
QString SlotLink(const QString &serialDir, const QString &slot, int row) {
    const QString folder = QDir::cleanPath(serialDir + QStringLiteral("/by-path"));
    if (!slot.contains(QLatin1Char('/'))) {
        return folder + QLatin1Char('/') + slot;
    }
    const QString path = QDir::cleanPath(slot);
    if (QFileInfo(path).absolutePath() != folder) {
        Fail(Where(row, kSlotColumn) +
             QCoreApplication::translate("Vars", ": %1 is not a name in %2").arg(slot, folder));
    }
    return path;
}

// The serial number of the adapter behind `device` (resolved), empty when none is known.
QString SerialAt(const QList<DetectedPort> &detected, const QString &device) {
    for (const DetectedPort &port : detected) {
        if (!port.serialNumber.isEmpty() && ResolvedPortPath(port.path) == device) {
            return port.serialNumber;
        }
    }
    return {};
}

[[noreturn]] void FailShared(int row, const QString &serial, const QStringList &ports) {
    Fail(Where(row, kSerialColumn) +
         QCoreApplication::translate(
             "Vars", ": the serial number %1 is shared by the ports %2 of this run; a slot "
                     "column (the name in /dev/serial/by-path) tells them apart")
             .arg(serial, ports.join(QStringLiteral(", "))));
}

} // namespace

QMap<QString, DeviceVars> VarsByPort(const VarsTable &table, const QList<DetectedPort> &detected,
                                     const QStringList &ports, const QString &serialDir) {
    // Each port of the run by the device behind it.
    QMap<QString, QString> runPorts;
    for (const QString &port : ports) {
        const QString device = ResolvedPortPath(port);
        if (!runPorts.contains(device)) {
            runPorts.insert(device, port);
        }
    }
    const auto keyFor = [&](const QString &path) {
        return runPorts.value(ResolvedPortPath(path), PortPathFromUser(path));
    };
    const QString column = table.BySerial ? kSerialColumn
                           : table.BySlot ? kSlotColumn
                                          : kPortColumn;
    QMap<QString, DeviceVars> byPort;
    // A row of a table by unit belongs to whichever port its unit is put on, never to a port.
    if (table.ByUnit) {
        return byPort;
    }
    QMap<QString, int> rowOf;
    for (auto row = table.Rows.cbegin(); row != table.Rows.cend(); ++row) {
        const int line = row.value().Row;
        QString key;
        if (table.BySerial) {
            // One adapter may have several ports, each with the same serial number.
            QStringList inRun;
            QString elsewhere;
            for (const DetectedPort &port : detected) {
                if (port.serialNumber.isEmpty() || port.serialNumber != row.key()) {
                    continue;
                }
                const QString device = ResolvedPortPath(port.path);
                if (runPorts.contains(device)) {
                    if (!inRun.contains(runPorts.value(device))) {
                        inRun.append(runPorts.value(device));
                    }
                } else if (elsewhere.isEmpty()) {
                    elsewhere = QDir::cleanPath(port.path);
                }
            }
            if (inRun.size() > 1) {
                FailShared(line, row.key(), inRun);
            }
            if (inRun.isEmpty() && elsewhere.isEmpty()) {
                Fail(Where(line, kSerialColumn) +
                     QCoreApplication::translate("Vars",
                                                 ": no connected adapter has the serial number %1")
                         .arg(row.key()));
            }
            key = inRun.isEmpty() ? elsewhere : inRun.constFirst();
        } else if (table.BySlot) {
            const QString link = SlotLink(serialDir, row.key(), line);
            if (!QFileInfo::exists(link)) {
                Fail(Where(line, kSlotColumn) +
                     QCoreApplication::translate("Vars", ": no adapter is plugged into the slot %1")
                         .arg(row.key()));
            }
            key = keyFor(link);
        } else {
            key = keyFor(row.key());
        }
        if (rowOf.contains(key)) {
            Fail(Where(std::max(line, rowOf.value(key)), column) +
                 QCoreApplication::translate("Vars", ": the device is named by row %1 as well")
                     .arg(std::min(line, rowOf.value(key))));
        }
        rowOf.insert(key, line);
        byPort.insert(key, row.value());
    }
    return byPort;
}

const DeviceVars *VarsForPort(const VarsTable &table, const QString &port,
                              const QList<DetectedPort> &detected, const QStringList &ports,
                              const QString &serialDir) {
    const QString device = ResolvedPortPath(port);
    if (table.ByUnit) {
        return nullptr;
    }
    if (table.BySerial) {
        const QString serial = SerialAt(detected, device);
        const auto row = table.Rows.constFind(serial);
        if (serial.isEmpty() || row == table.Rows.cend()) {
            return nullptr;
        }
        QStringList sharing{port};
        QStringList devices{device};
        for (const QString &other : ports) {
            const QString otherDevice = ResolvedPortPath(other);
            if (!devices.contains(otherDevice) && SerialAt(detected, otherDevice) == serial) {
                devices.append(otherDevice);
                sharing.append(other);
            }
        }
        if (sharing.size() > 1) {
            FailShared(row.value().Row, serial, sharing);
        }
        return &row.value();
    }
    for (auto row = table.Rows.cbegin(); row != table.Rows.cend(); ++row) {
        const QString named =
            table.BySlot ? SlotLink(serialDir, row.key(), row.value().Row) : row.key();
        if (QFileInfo::exists(named) && ResolvedPortPath(named) == device) {
            return &row.value();
        }
    }
    return nullptr;
}

const DeviceVars *VarsForUnit(const VarsTable &table, const QString &unit) {
    if (!table.ByUnit) {
        return nullptr;
    }
    const auto row = table.Rows.constFind(unit.trimmed());
    return row == table.Rows.cend() ? nullptr : &row.value();
}

namespace {

template <typename Settings> void ApplyCells(const DeviceVars &vars, Settings &settings) {
    const BlockId block = BlockIdOf<Settings>();
    QJsonObject fields;
    for (const VarsCell &cell : vars.Cells) {
        if (cell.Block != block) {
            continue;
        }
        if (cell.Index < 0) {
            fields.insert(cell.Field, cell.Value);
            continue;
        }
        // A table entry: the table as it stands now (the device's, with the shared profile
        // laid over it), with only this entry replaced.
        if (!fields.contains(cell.Field)) {
            Profile table;
            Get<Settings>(table) = ProfileBlock<Settings>{settings, {cell.Field}};
            const QJsonObject root = QJsonDocument::fromJson(ProfileToJson(table, true)).object();
            fields.insert(cell.Field, root.value(BlockKey(block)).toObject().value(cell.Field));
        }
        QJsonArray entries = fields.value(cell.Field).toArray();
        entries.replace(cell.Index, cell.Value);
        fields.insert(cell.Field, entries);
    }
    if (fields.isEmpty()) {
        return;
    }
    const QJsonObject root{{QStringLiteral("programator-profile"), kProfileVersion},
                           {BlockKey(block), fields}};
    const Profile overlay = ProfileFromJson(QJsonDocument(root).toJson(QJsonDocument::Compact));
    Overlay(overlay, settings);
}

} // namespace

void ApplyVars(BlockId block, const DeviceVars &vars, ProgramState &state) {
    ForBlock(block, [&](auto tag) { ApplyCells(vars, Get<SettingsOf<decltype(tag)>>(state)); });
}
