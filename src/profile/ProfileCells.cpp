#include "ProfileCells.h"

#include "encoder/EncoderCodec.h"
#include "master/MasterCodec.h"
#include "slave/SlaveCodec.h"

#include <utility>

ProfileError::ProfileError(QString key, QString reason)
    : m_key(std::move(key)), m_reason(std::move(reason)), m_utf8(Message().toUtf8()) {}

QString ProfileError::Message() const {
    return m_key.isEmpty() ? m_reason : m_key + QStringLiteral(": ") + m_reason;
}

namespace ProfileCells {

// ---- Encoder --------------------------------------------------------------------------------

const QString &Block<EncoderSettings>::Name() {
    return kEncoderBlock;
}

const std::vector<FieldSpec<EncoderSettings>> &Block<EncoderSettings>::Fields() {
    static const std::vector<FieldSpec<S>> fields = {
        {"Base1Address", &S::Base1Address, ValueKind::Text},
        {"Base1InputRepeats", &S::Base1InputRepeats, ValueKind::Number},
        {"Base1TestRepeats", &S::Base1TestRepeats, ValueKind::Number},
        {"Base1RepeatInterval", &S::Base1RepeatInterval, ValueKind::Number},
        {"Base2Address", &S::Base2Address, ValueKind::Text},
        {"Base2InputRepeats", &S::Base2InputRepeats, ValueKind::Number},
        {"Base2TestRepeats", &S::Base2TestRepeats, ValueKind::Number},
        {"Base2RepeatInterval", &S::Base2RepeatInterval, ValueKind::Number},
        // "Dane z GPS", "Dane z kodera", "Dane z GPS i kodera".
        {"Base1MessageContent", &S::Base1MessageContent, ValueKind::Choice, -1, 2},
        {"Base2MessageContent", &S::Base2MessageContent, ValueKind::Choice, -1, 2},
        // "Wyłącz", "Włącz"; 2 is the device's fourth code, which a read gives and a
        // write sends back, so a profile of such a device must be able to hold it.
        {"GpsMode", &S::GpsMode, ValueKind::Choice, -1, 2},
        {"GpsPowerOnTime", &S::GpsPowerOnTime, ValueKind::Number},
        {"InputUsed", &S::InputUsed, ValueKind::Flag},
        {"InputNormallyOpen", &S::InputNormallyOpen, ValueKind::Flag},
        {"Output1PowerOnState", &S::Output1PowerOnState, ValueKind::Flag},
        {"Output2PowerOnState", &S::Output2PowerOnState, ValueKind::Flag},
        {"InfoIntervalEngineOn", &S::InfoIntervalEngineOn, ValueKind::Number},
        {"InfoIntervalEngineOff", &S::InfoIntervalEngineOff, ValueKind::Number},
    };
    return fields;
}

EncoderSettings Block<EncoderSettings>::Baseline() {
    S settings;
    settings.Base1Address = settings.Base2Address = QStringLiteral("0x00");
    settings.Base1InputRepeats = settings.Base1TestRepeats = settings.Base1RepeatInterval =
        QStringLiteral("0");
    settings.Base2InputRepeats = settings.Base2TestRepeats = settings.Base2RepeatInterval =
        QStringLiteral("0");
    settings.GpsPowerOnTime = settings.InfoIntervalEngineOn = settings.InfoIntervalEngineOff =
        QStringLiteral("0");
    return settings;
}

QString Block<EncoderSettings>::Encode(const S &settings, bool /*odometerLayout*/) {
    return BuildEncoderPayload(settings);
}

// ---- Master ---------------------------------------------------------------------------------

const QString &Block<MasterSettings>::Name() {
    return kMasterBlock;
}

const std::vector<FieldSpec<MasterSettings>> &Block<MasterSettings>::Fields() {
    static const std::vector<FieldSpec<S>> fields = {
        {"NetTestInterval", &S::NetTestInterval, ValueKind::Number},
        {"NetTestAddress", &S::NetTestAddress, ValueKind::Text},
        {"RouteAddress", &S::RouteAddress, ValueKind::Text},
        {"RoutePort", &S::RoutePort, ValueKind::Number},
    };
    return fields;
}

MasterSettings Block<MasterSettings>::Baseline() {
    S settings;
    settings.NetTestInterval = QStringLiteral("0");
    settings.NetTestAddress = QStringLiteral("0.0.0.0");
    settings.RouteAddress.fill(QStringLiteral("0.0.0.0"));
    settings.RoutePort.fill(QStringLiteral("0"));
    return settings;
}

QString Block<MasterSettings>::Encode(const S &settings, bool /*odometerLayout*/) {
    return BuildMasterPayload(settings);
}

// ---- Slave ----------------------------------------------------------------------------------

namespace {

using SlaveField = FieldSpec<SlaveSettings>;

SlaveField Text(const char *name, QString SlaveSettings::*member, int limit, int basic,
                int odometer, bool secret = false) {
    SlaveField field{name, member, ValueKind::Text};
    field.Limit = limit;
    field.Basic = basic;
    field.Odometer = odometer;
    field.Secret = secret;
    return field;
}

SlaveField OdometerNumber(const char *name, QString SlaveSettings::*member,
                          bool unsigned32 = false) {
    SlaveField field{name, member, ValueKind::Number};
    field.Basic = kNotCarried;
    field.Unsigned32 = unsigned32;
    return field;
}

SlaveField DeviceOwn(const char *name, QString SlaveSettings::*member) {
    SlaveField field{name, member, ValueKind::Text};
    field.DeviceOwn = true;
    field.Basic = kNotCarried;
    return field;
}

} // namespace

const QString &Block<SlaveSettings>::Name() {
    return kSlaveBlock;
}

const std::vector<FieldSpec<SlaveSettings>> &Block<SlaveSettings>::Fields() {
    // Limits: the written width, or less where a read gives back less (the IP's read
    // window is 16 bytes). The password keeps one byte in the odometer layout.
    static const std::vector<FieldSpec<S>> fields = {
        Text("GprsApn", &S::GprsApn, 32, 32, 32),
        Text("GprsIp", &S::GprsIp, 16, 20, 20),
        Text("SimPin", &S::SimPin, 6, 6, 6, true),
        Text("PhoneNumber", &S::PhoneNumber, 16, 16, 16),
        Text("GprsUser", &S::GprsUser, 16, 16, 16),
        Text("GprsPassword", &S::GprsPassword, 16, 16, 1, true),
        OdometerNumber("DriftLength", &S::DriftLength),
        OdometerNumber("DriftWidth", &S::DriftWidth),
        OdometerNumber("AutosaveTime", &S::AutosaveTime),
        OdometerNumber("Odometer", &S::Odometer, true),
        // Bytes 109-113 are the device's own: the version and device code are its
        // identity, and the two spare bytes have no known meaning, so the odometer write
        // sends them back as the device's own read gave them. A profile never carries
        // them, and a comparison leaves them out, so it lists only what a profile can
        // change: two devices written from one profile compare equal.
        DeviceOwn("PreservedBytes", &S::PreservedBytes),
        DeviceOwn("EncoderVersion", &S::EncoderVersion),
        DeviceOwn("DeviceCode", &S::DeviceCode),
    };
    return fields;
}

SlaveSettings Block<SlaveSettings>::Baseline() {
    S settings;
    settings.DriftLength = settings.DriftWidth = settings.AutosaveTime = settings.Odometer =
        QStringLiteral("0");
    settings.PreservedBytes = settings.DeviceCode = QStringLiteral("0000");
    settings.EncoderVersion = QStringLiteral("FF");
    return settings;
}

QString Block<SlaveSettings>::Encode(const S &settings, bool odometerLayout) {
    return BuildSlaveBlock(settings, odometerLayout);
}

} // namespace ProfileCells
