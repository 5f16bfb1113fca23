/*
 * Turns the programming window's commands into history records, passes them to a background writer
 * and words the outcome for the log. A record goes from Add into a recorder bound to one port;
 * Flush moves it on to the writer, whose summary comes back through a queued call to Delivered and
 * may leave as a ProblemFound line. Start has to come before Add, because without a writer Add
 * drops the record. The port, phone number and device code kept beside the recorder describe one
 * device, and Listing relies on them to choose its filter.
 */
#include "WindowHistory.h"

#include "history/HistoryRecorder.h"
#include "history/HistoryWriter.h"

#include <QMetaObject>
#include <QSysInfo>

#include <utility>

HistoryRecord WindowRecord(const WindowOperation &operation, const CommandResult &result) {
    HistoryRecord record;
    record.Block = operation.Block;
    record.Action = operation.Action;
    record.Before = operation.Before;
    switch (result.Outcome) {
    case CommandResult::Status::Success:
        record.Outcome = operation.Action == HistoryAction::Read ? HistoryOutcome::Read
                                                                 : HistoryOutcome::Written;
        record.After = operation.After;
        record.Changed = HistoryChanges(operation.Changes);
        record.CodeSent = operation.Action != HistoryAction::Read &&
                          SendsNewCode(operation.Block, operation.Codes);
        break;
    // Changed stays empty here, so the edits a refused write meant to make are not recorded as
    // made.
    case CommandResult::Status::Refusal:
        record.Outcome = HistoryOutcome::Refused;
        record.After = operation.Before;
        record.Reason = result.Reason;
        break;
    // operation.After is left out even if the caller filled it in, since a failed command does not
    // show what the device now holds.
    case CommandResult::Status::Failure:
        record.Outcome = HistoryOutcome::Failed;
        record.Reason = result.Reason;
        break;
    }
    if (const std::optional<HistoryReason> reason = HistoryReasonOf(result)) {
        record.ReasonCode = HistoryReasonName(*reason);
    }
    return record;
}

QString PolishRecordsWait(qint64 count) {
    // Despite its name, tens holds the last two digits, because 12 to 14 break the rule for
    // endings 2 to 4. So 22 gives "22 wpisy czekają", while 112 (ones 2, tens 12) gives "112
    // wpisów czeka", and so does 21 with its own number.
    const qint64 ones = count % 10;
    const qint64 tens = count % 100;
    if (count == 1) {
        return QStringLiteral("1 wpis czeka");
    }
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) {
        return QStringLiteral("%1 wpisy czekają").arg(count);
    }
    return QStringLiteral("%1 wpisów czeka").arg(count);
}

QString SpoolLine(const HistoryWriterSummary &summary, const HistoryLocation &location) {
    if (summary.Waiting <= 0) {
        return {};
    }
    // Both values go into one arg call, which substitutes them in a single pass, so a "%1" within
    // the location's text stays as it is.
    QString line =
        QStringLiteral("Historia programowania: %1 w lokalnej kolejce na zapis w bazie %2")
            .arg(PolishRecordsWait(summary.Waiting), location.Describe());
    // The store's own message keeps its words; what is said around it is the window's.
    const QString detail = summary.Problem.simplified();
    using Kind = HistoryWriterSummary::ProblemKind;
    switch (summary.Kind) {
    case Kind::Unreachable:
        line += QStringLiteral("; nie można jej otworzyć (%1)").arg(detail);
        break;
    case Kind::Refused:
        line += QStringLiteral("; to nie jest baza historii tego programu albo jest nowszej "
                               "wersji, więc pozostaje bez zmian (%1)")
                    .arg(detail);
        break;
    case Kind::NotTaken:
        line += QStringLiteral("; baza nie przyjęła wpisów (%1)").arg(detail);
        break;
    // These kinds add no reason: the line ends after the count and the store.
    case Kind::SpoolFailed:
    case Kind::None:
        break;
    }
    return line;
}

WindowHistory::WindowHistory(QObject *parent) : QObject(parent) {
    // If the setting throws, m_available keeps its false default. The message is stored rather
    // than emitted, as nothing can be connected to ProblemFound while the constructor runs.
    try {
        m_location = HistoryLocationFromEnvironment();
        m_available = !m_location.IsOff();
    } catch (const HistoryLocationError &error) {
        // The command line's words are English or Polish by the locale; the window's, Polish.
        switch (error.Type) {
        case HistoryLocationError::Kind::Password:
            m_settingError = QStringLiteral(
                "PROGRAMATOR_HISTORY: adres serwera nie może zawierać hasła; hasło podaje plik "
                "~/.pgpass albo zmienna PGPASSWORD");
            break;
        case HistoryLocationError::Kind::NotAServer:
            m_settingError = QStringLiteral("PROGRAMATOR_HISTORY: serwer podaje się jako "
                                            "postgresql://użytkownik@host[:port]/baza");
            break;
        }
    }
}

WindowHistory::~WindowHistory() {
    // The recorder was given a raw pointer to the writer, so it has to go before the writer is
    // finished and destroyed.
    m_recorder.reset();
    if (m_writer) {
        m_writer->Finish();
    }
}

// The lambda must hold its own copy of reason: Start passes m_settingError by reference and clears
// it before the queued call runs.
void WindowHistory::Report(const QString &reason) {
    // Queued: from Start, the line comes once the window's events run.
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            Q_EMIT ProblemFound(
                QStringLiteral("Historia programowania nie jest zapisywana: %1").arg(reason));
        },
        Qt::QueuedConnection);
}

void WindowHistory::Start() {
    if (!m_settingError.isEmpty()) {
        Report(m_settingError);
        // Cleared so that the message is said once; a second Start then stops at the m_available
        // test below.
        m_settingError.clear();
        return;
    }
    if (!m_available || m_writer) {
        return;
    }
    // A store that does not take the records is said after each command, with the records that
    // wait for it (Delivered), not once at start-up: the records are kept all the same.
    m_writer = std::make_unique<HistoryWriter>(
        m_location, DefaultSpoolFolder(),
        HistoryRun::ForThisProcess(QStringLiteral("window"), QStringLiteral(PROGRAMATOR_VERSION)));
    m_writer->Start();
}

void WindowHistory::Add(const QString &port, HistoryRecord record) {
    if (!m_writer) {
        return;
    }
    if (!m_recorder || port != m_recorderPort) {
        // Another port is another device: what was read through the first says nothing of it.
        if (m_recorder) {
            m_recorder->Flush();
        }
        m_recorder = std::make_unique<HistoryRecorder>(m_writer.get(), port);
        m_recorderPort = port;
        // Listing compares only the port, so an identity left over from the previous port would
        // select that device's records for the new one.
        m_phone.clear();
        m_deviceCode.clear();
    }
    m_recorder->Add(std::move(record));
    m_added = true;
}

void WindowHistory::NoteIdentity(const ProgramState &state) {
    // The recorder first exists after Add, so a slave read has to be added before its identity is
    // noted, or the identity is dropped.
    if (!m_recorder) {
        return;
    }
    m_recorder->NoteIdentity(state);
    m_phone = state.Slave.PhoneNumber;
    m_deviceCode = state.Slave.DeviceCode;
}

void WindowHistory::Flush() {
    if (m_recorder) {
        m_recorder->Flush();
    }
    // Reads and clears the flag in one step, so a Flush with nothing new asks for no summary and
    // repeats no log line. Records that Add flushed early on a port change still count, as the
    // flag is not tied to the recorder.
    if (!m_writer || !std::exchange(m_added, false)) {
        return;
    }
    m_writer->Notify([this](const HistoryWriterSummary &summary) {
        // The writer calls from its own thread; the line belongs to the window's.
        QMetaObject::invokeMethod(
            this, [this, summary] { Delivered(summary); }, Qt::QueuedConnection);
    });
}

void WindowHistory::Delivered(const HistoryWriterSummary &summary) {
    // Lost is compared with the total already reported. After a report at 3, another summary with
    // 3 goes on to the spool line, and one with 5 reports again.
    if (summary.Lost > m_saidLost) {
        m_saidLost = summary.Lost;
        Report(summary.Problem);
        return;
    }
    const QString line = SpoolLine(summary, m_location);
    if (!line.isEmpty()) {
        Q_EMIT ProblemFound(line);
    }
}

void WindowHistory::WaitForWriter() {
    // Comes first because the writer's own Flush cannot wait for records the recorder still holds.
    Flush();
    if (m_writer) {
        m_writer->Flush();
    }
}

DeviceListing WindowHistory::Listing(const QString &port) const {
    DeviceListing listing;
    listing.Filter.Last = kListedRecords;
    const bool sameDevice = m_recorder && port == m_recorderPort;
    const QString phone = sameDevice ? m_phone.trimmed() : QString();
    const QString deviceCode = sameDevice ? m_deviceCode.trimmed() : QString();
    if (!phone.isEmpty() || !deviceCode.isEmpty()) {
        if (!phone.isEmpty()) {
            // The filter takes the number untrimmed, as the recorder was given it; the trimmed
            // copy serves the blank test and the wording.
            listing.Filter.Phone = m_phone;
            listing.Words = QStringLiteral("telefon %1").arg(phone);
        } else {
            listing.Filter.DeviceCode = m_deviceCode;
            listing.Words = QStringLiteral("kod urządzenia %1").arg(deviceCode);
        }
        if (m_writer) {
            listing.Run = m_writer->Run().Run;
            listing.SessionFilter.Port = port;
            listing.SessionFilter.Run = listing.Run;
            listing.SessionFilter.Last = kListedRecords;
        }
        return listing;
    }
    listing.Words = QStringLiteral("port %1").arg(port);
    const QString stable = StablePortName(port);
    if (!stable.isEmpty()) {
        listing.Filter.Port = stable;
        return listing;
    }
    // A plain path such as /dev/ttyUSB0 names a different adapter at every station.
    listing.Filter.Port = port;
    // Before Start there is no run to name the station, so the machine's host name is used.
    listing.Filter.Station = m_writer ? m_writer->Run().Station : QSysInfo::machineHostName();
    return listing;
}
