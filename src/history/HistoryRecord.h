#pragma once

// One record of the programming history: one block and one operation (a read, write, verify or
// restore) on one device, from the window or the command line; or one label printed (or not)
// for a unit that passed, which belongs to no block. Widget-free and free of any
// database: the store, the writer and the front ends all pass these around.
//
// A record never holds an access code, the SIM PIN or the GPRS password, not even hashed: a
// four-digit PIN is found from its hash in a moment. The configurations are profile texts made
// without secrets, and a changed secret is recorded as "***" -> "***".

#include "link/FieldError.h"
#include "profile/Profile.h"
#include "session/DeviceSession.h"
#include "session/ProgramState.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Print: a label for a unit whose device job passed; such a record belongs to no block.
enum class HistoryAction { Read, Write, Verify, Restore, Print };

// How the operation ended, for this block.
enum class HistoryOutcome {
    Read,      // a read that succeeded
    Verified,  // a write read back as written, or a verify that found the device as expected
    Written,   // a write the device acknowledged, not read back
    Unchanged, // a write that found the device already holding the configuration
    Differs,   // a read-back or a verify that found other values
    Failed,    // the port, the line or the device failed
    Refused,   // what was to be written cannot go to the device; nothing was sent
    Stopped,   // the run was stopped before this block was done
    Printed,   // a label handed to its printer in full
};

// "read", "write", "verify", "restore", "print"; and back (nullopt for another text).
QString HistoryActionName(HistoryAction action);
std::optional<HistoryAction> HistoryActionFromName(const QString &name);
// "read", "verified", "written", "unchanged", "differs", "failed", "refused", "stopped",
// "printed".
QString HistoryOutcomeName(HistoryOutcome outcome);
std::optional<HistoryOutcome> HistoryOutcomeFromName(const QString &name);

// Why an operation did not succeed, as the stable code a record keeps beside its reason's words.
// The words are in the language of the run that made the record; a reader shows the code in
// its own (HistoryReasonText).
enum class HistoryReason {
    PortMissing,  // "port-missing": the port does not exist
    PortDenied,   // "port-denied": the user may not open it
    PortBusy,     // "port-busy": another program holds it
    PortFailed,   // "port-failed": it could not be opened for another reason
    NoReply,      // "no-reply": the device did not answer in time
    CorruptReply, // "corrupt-reply": the reply was damaged or could not be decoded
    LineLost,     // "line-lost": the device went away during the exchange
    SendFailed,   // "send-failed": a write's bytes could not be sent
    OtherVersion, // "other-version": the slave write found another version of the device
    CodeRefused,  // "code-refused": an access code that cannot go to the device; nothing sent
    ValueRefused, // "value-refused": a value that cannot go to the device; nothing sent
    Differs,      // "differs": the read-back found other values than those written
    OtherDevice,  // "other-device": a restore found another tracker than its record's
    NotReadBack,  // "not-read-back": written, and the run was stopped before the read-back
    Stopped,      // "stopped": the run was stopped before the block
    // "printer-failed": a label that could not be printed in the end (a print record, Failed)
    PrinterFailed,
};

// "port-missing", "no-reply", ...; and back (nullopt for a code this version does not know).
QString HistoryReasonName(HistoryReason reason);
std::optional<HistoryReason> HistoryReasonFromName(const QString &name);

// The code of a command that failed or was refused, from the kinds the session and the
// exchange give as data; nullopt for a success.
std::optional<HistoryReason> HistoryReasonOf(const CommandResult &result);

// The reason in the reader's language: the words of its code, translated as the program's
// other texts are (Polish as written, in the window); the stored words for a record without a
// code (made before codes were kept) or with a code this version does not know.
QString HistoryReasonText(HistoryReason reason);

// One changed field as the history keeps it: a secret's texts are both "***".
struct HistoryChange {
    QString Key;
    QString Old;
    QString New;

    bool operator==(const HistoryChange &other) const {
        return Key == other.Key && Old == other.Old && New == other.New;
    }
};

struct HistoryRecord {
    // A UUID made by the writer when the record is handed over; a record sent twice (from the
    // spool, say) is stored once.
    QString Id;
    // When the operation ended, UTC, in milliseconds.
    QDateTime Time;
    // The record's place in its run, for records of the same millisecond.
    int Sequence = 0;
    QString Station;     // host name
    QString Operator;    // login name
    QString ToolVersion; // e.g. "3.4"
    QString Frontend;    // "window" or "cli"
    QString Run;         // one per command-line run or window session
    QString Port;        // the path the port was opened by
    QString PortName;    // its /dev/serial/by-id or by-path name, when there is one
    QString AdapterSerial;
    // The device's identity as far as the run has read it.
    QString Phone;
    QString DeviceCode;
    QString VersionByte;
    BlockId Block = BlockId::Encoder;
    HistoryAction Action = HistoryAction::Read;
    HistoryOutcome Outcome = HistoryOutcome::Read;
    // Why the operation did not succeed, in the language of the run that made it, for people.
    QString Reason;
    // The same as a stable code that readers turn into their own language ("no-reply",
    // "corrupt-reply", "code-refused", "port-busy", ...); empty when the operation succeeded.
    QString ReasonCode;
    QList<HistoryChange> Changed;
    // The block's configuration before and after the operation, each a profile file holding
    // this block alone, without secrets; empty when it is not known (a read that failed).
    QByteArray Before;
    QByteArray After;
    // SHA-256 of Before and After (lowercase hex), empty for an empty text.
    QString BeforeSha256;
    QString AfterSha256;
    // The write gave the device a new access code, different from the one it had (encoder and
    // master writes; SendsNewCode).
    bool CodeSent = false;
    // The unit's identity as scanned or given (its label's code); empty when none was.
    QString Unit;
    // The name of the production job the record was made for; empty outside one.
    QString Job;
    // One UUID per device job: every record of one attempt at one unit shares it, its print
    // records too (a reprint later as well). Empty for the window's records.
    QString Attempt;
};

// Whether the record is of a block: a print record is of none, and its Block means nothing.
bool HistoryHasBlock(const HistoryRecord &record);

// A print record of the attempt `of` (its device, unit, job, attempt, run and port), at `time`:
// Printed, or Failed with the code printer-failed and `reason` as its words. Its Id is left for
// the writer to make.
HistoryRecord HistoryPrintRecord(const HistoryRecord &of, const QDateTime &time, bool printed,
                                 const QString &reason = QString());

// The reason to show for the record (see HistoryReasonText).
QString HistoryReasonShown(const HistoryRecord &record);

// The changes as the history keeps them: the texts of a secret field become "***".
QList<HistoryChange> HistoryChanges(const QList<FieldDifference> &differences);

// One block of the state as a profile file without secrets, for a record's Before or After.
// Empty when the block cannot be written as a profile (a number field holding a text that is
// not a number, as a refused write may leave it).
QByteArray BlockProfileText(BlockId block, const ProgramState &state, bool odometerLayout);

// Lowercase hex SHA-256 of the text; empty for an empty text.
QString HistorySha256(const QByteArray &text);

// Fills BeforeSha256 and AfterSha256 from Before and After.
void HashConfigurations(HistoryRecord &record);

// The record's time as stored and shown to scripts: "2024-03-05T10:11:12.345Z".
QString HistoryTimeText(const QDateTime &time);
QDateTime HistoryTimeFromText(const QString &text);

// The changes as JSON text, [{"key": ..., "old": ..., "new": ...}], and back.
QByteArray HistoryChangesJson(const QList<HistoryChange> &changes);
QList<HistoryChange> HistoryChangesFromJson(const QByteArray &json);
// The changes for people, on one line: "key: old → new; ...".
QString HistoryChangesText(const QList<HistoryChange> &changes);

// The record as scripts see it (`history --json`), a member for each column of
// HistoryScriptColumns: id, time, station, operator, tool_version, frontend, run, port,
// port_name, adapter_serial, action, block, outcome, reason, reason_code, changed, phone,
// device_code, version_byte, before_sha256, after_sha256, code_sent, unit, job, attempt. The
// block of a print record is "".
QJsonObject HistoryRecordJson(const HistoryRecord &record);
