#include "WindowHistory.h"

#include "DeviceLibrary.h"
#include "history/HistoryRecorder.h"

#include <QMetaObject>
#include <QSysInfo>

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
    case CommandResult::Status::Refusal:
        record.Outcome = HistoryOutcome::Refused;
        record.After = operation.Before;
        record.Reason = result.Reason;
        break;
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

WindowHistory::WindowHistory(QObject *parent) : QObject(parent) {
    try {
        m_location = HistoryLocationFromEnvironment();
        m_available = !m_location.IsOff();
    } catch (const HistoryLocationError &error) {
        m_settingError = error.Message;
    }
}

WindowHistory::~WindowHistory() {
    m_recorder.reset();
    if (m_writer) {
        m_writer->Finish();
    }
}

void WindowHistory::Report(const QString &reason) {
    // The writer calls from its own thread; the line belongs to the window's.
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
        m_settingError.clear();
        return;
    }
    if (!m_available || m_writer) {
        return;
    }
    m_writer = Devices().MakeHistoryWriter(
        m_location, DefaultSpoolPath(),
        HistoryRun::ForThisProcess(QStringLiteral("window"), QStringLiteral(PROGRAMATOR_VERSION)));
    m_writer->SetProblemHandler([this](const QString &reason) { Report(reason); });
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
        m_phone.clear();
        m_deviceCode.clear();
    }
    m_recorder->Add(std::move(record));
}

void WindowHistory::NoteIdentity(const ProgramState &state) {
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
}

void WindowHistory::WaitForWriter() {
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
            listing.Filter.Phone = m_phone;
            listing.Words = QStringLiteral("telefon %1").arg(phone);
        } else {
            listing.Filter.DeviceCode = m_deviceCode;
            listing.Words = QStringLiteral("kod urządzenia %1").arg(deviceCode);
        }
        if (m_writer) {
            listing.Run = m_writer->Run().Run;
            listing.SessionFilter.Port = port;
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
    listing.Station = m_writer ? m_writer->Run().Station : QSysInfo::machineHostName();
    return listing;
}
