#include "ProfileCells.h"

#include "encoder/EncoderCodec.h"
#include "master/MasterCodec.h"
#include "slave/SlaveCodec.h"

#include <utility>

ProfileError::ProfileError(QString key, QString reason, RefusalKind kind)
    : m_key(std::move(key)), m_reason(std::move(reason)), m_kind(kind), m_utf8(Message().toUtf8()) {
}

QString ProfileError::Message() const {
    return m_key.isEmpty() ? m_reason : m_key + QStringLiteral(": ") + m_reason;
}

namespace ProfileCells {

EncoderSettings Probe<EncoderSettings>::Baseline() {
    EncoderSettings settings;
    settings.Base1Address = settings.Base2Address = QStringLiteral("0x00");
    settings.Base1InputRepeats = settings.Base1TestRepeats = settings.Base1RepeatInterval =
        QStringLiteral("0");
    settings.Base2InputRepeats = settings.Base2TestRepeats = settings.Base2RepeatInterval =
        QStringLiteral("0");
    settings.GpsPowerOnTime = settings.InfoIntervalEngineOn = settings.InfoIntervalEngineOff =
        QStringLiteral("0");
    return settings;
}

QString Probe<EncoderSettings>::Encode(const EncoderSettings &settings, bool /*odometerLayout*/) {
    return BuildEncoderPayload(settings);
}

MasterSettings Probe<MasterSettings>::Baseline() {
    MasterSettings settings;
    settings.NetTestInterval = QStringLiteral("0");
    settings.NetTestAddress = QStringLiteral("0.0.0.0");
    settings.RouteAddress.fill(QStringLiteral("0.0.0.0"));
    settings.RoutePort.fill(QStringLiteral("0"));
    return settings;
}

QString Probe<MasterSettings>::Encode(const MasterSettings &settings, bool /*odometerLayout*/) {
    return BuildMasterPayload(settings);
}

SlaveSettings Probe<SlaveSettings>::Baseline() {
    SlaveSettings settings;
    settings.DriftLength = settings.DriftWidth = settings.AutosaveTime = settings.Odometer =
        QStringLiteral("0");
    settings.PreservedBytes = settings.DeviceCode = QStringLiteral("0000");
    settings.EncoderVersion = QStringLiteral("FF");
    return settings;
}

QString Probe<SlaveSettings>::Encode(const SlaveSettings &settings, bool odometerLayout) {
    return BuildSlaveBlock(settings, odometerLayout);
}

} // namespace ProfileCells
