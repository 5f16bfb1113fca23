/*
 * Decides what goes back on the line for one received line, and keeps the blocks and access codes
 * that writes change. Receive picks the request by its three header bytes, then either lets Read
 * build the reply, bent by the fault mode, or hands the line to an Apply function, which finishes
 * its checks before it changes state. The encoder has an access code of its own, while master and
 * slave share one, so a master write that changes it also changes what later slave writes must
 * carry. Each line given to Receive leaves an entry in the record.
 */
#include "Device.h"

#include "DeviceBlocks.h"

#include <QRandomGenerator>

namespace Sim {

namespace {

// Lengths of the frames without their CR: ':' + body digits + check digits.
constexpr int kReadLength = 1 + 2 * 7 + 2;
// 3 header + 4 code + 14 payload + 4 new code = 25 bytes, so 53 characters with the colon and the
// check.
constexpr int kEncoderWriteLength = 1 + 2 * 25 + 2;
constexpr int kMasterWriteLength = 1 + 2 * 66 + 2;
// No + 2 here: the 75 bytes already hold both check bytes, 3 + 4 + 2 + 64 + 1 + 1.
constexpr int kSlaveWriteLength = 1 + 2 * 75;

constexpr int kLongLineLength = 10000;
constexpr int kMaxRecorded = 10000;

struct FaultName {
    Fault fault;
    const char *name;
};

// ParseFault and FaultNames both work from this table, so a new fault mode needs a row here before
// it can be chosen by name.
const FaultName kFaultNames[] = {
    {Fault::None, "none"},          {Fault::Silent, "silent"},
    {Fault::EchoOnly, "echo-only"}, {Fault::Split, "split"},
    {Fault::Together, "together"},  {Fault::ExtraLines, "extra-lines"},
    {Fault::Empty, "empty"},        {Fault::Short, "short"},
    {Fault::BadCheck, "bad-check"}, {Fault::Garbage, "garbage"},
    {Fault::LongLine, "long-line"}, {Fault::HangUp, "hangup"},
    {Fault::LateEcho, "late-echo"},
};

Output Paced(const QByteArray &bytes) {
    return {Output::Paced, bytes};
}

Output Echo(const QByteArray &bytes) {
    return {Output::Echo, bytes};
}

QByteArray WithCr(const QByteArray &line) {
    return line + '\r';
}

// ':' + body + Lrc, uppercase, without CR.
QByteArray ReplyLine(const QByteArray &body) {
    return ':' + (body + char(Lrc(body))).toHex().toUpper();
}

} // namespace

// The match is exact, case included. For an unknown name *fault is left as it was.
bool ParseFault(const QByteArray &name, Fault *fault) {
    for (const FaultName &entry : kFaultNames) {
        if (name == entry.name) {
            *fault = entry.fault;
            return true;
        }
    }
    return false;
}

QByteArray FaultNames() {
    QByteArray names;
    for (const FaultName &entry : kFaultNames) {
        if (!names.isEmpty()) {
            names += ", ";
        }
        names += entry.name;
    }
    return names;
}

Device::Device()
    : m_encoder(DefaultEncoderBlock()), m_master(DefaultMasterBlock()),
      m_slave(DefaultSlaveBlock(0xFF)), m_encoderCode(FactoryCode()), m_gprsCode(FactoryCode()) {}

// Hands out the live block, so a change through the pointer shows in the next read. The size must
// stay at BlockSize, because master and slave writes replace bytes at fixed offsets.
QByteArray *Device::BlockByName(const QByteArray &name) {
    if (name == "encoder") {
        return &m_encoder;
    }
    if (name == "master") {
        return &m_master;
    }
    if (name == "slave") {
        return &m_slave;
    }
    return nullptr;
}

int Device::BlockSize(const QByteArray &name) {
    if (name == "encoder") {
        return kEncoderBlockSize;
    }
    if (name == "master") {
        return kMasterBlockSize;
    }
    if (name == "slave") {
        return kSlaveBlockSize;
    }
    return 0;
}

// These are not the block names: "gprs" is the one code that master and slave writes share, and
// "master" gives null here.
QByteArray *Device::CodeByName(const QByteArray &name) {
    if (name == "encoder") {
        return &m_encoderCode;
    }
    if (name == "gprs") {
        return &m_gprsCode;
    }
    return nullptr;
}

void Device::Record(qint64 ms, const char *kind, qsizetype length, const char *outcome) {
    // The oldest entry makes room, so the record holds the latest 10000 lines at most.
    if (m_received.size() >= kMaxRecorded) {
        m_received.removeFirst();
    }
    m_received.append(QByteArray::number(ms) + ' ' + kind + ' ' + QByteArray::number(length) + ' ' +
                      outcome);
}

void Device::ReceiveOverlong(qsizetype length, qint64 ms) {
    Record(ms, "unknown", length, "ignored");
}

QList<Output> Device::Receive(const QByteArray &line, qint64 ms) {
    const QList<Output> echoOnly{Echo(WithCr(line))};
    // Taken from the text and not from the decoded bytes, so a line with bad hex digits is still
    // recorded under its kind. The upper case lets lower-case requests match.
    const QByteArray header = line.mid(1, 6).toUpper();
    QByteArray bytes;
    const bool hex = line.startsWith(':') && DecodeHex(line.mid(1), &bytes);

    const QByteArray *readBlock = nullptr;
    const char *readKind = nullptr;
    if (header == "09FF33") {
        readBlock = &m_encoder;
        readKind = "encoder-read";
    } else if (header == "08FF33") {
        readBlock = &m_master;
        readKind = "master-read";
    } else if (header == "08FF35") {
        readBlock = &m_slave;
        readKind = "slave-read";
    }
    if (readBlock != nullptr) {
        // Any access code opens a read, but the frame itself must be intact.
        if (!hex || line.size() != kReadLength || Lrc(bytes) != 0) {
            // Read is not reached, so the fault mode has no effect on a damaged request.
            Record(ms, readKind, line.size(), "ignored");
            return echoOnly;
        }
        bool answered = false;
        QList<Output> outputs = Read(line, bytes, *readBlock, &answered);
        // Read reports false for the modes that send no reply at all: silent, echo-only and
        // long-line. An empty or cut reply counts as answered.
        Record(ms, readKind, line.size(), answered ? "answered" : "ignored");
        return outputs;
    }

    // Writes are answered by the echo alone, whatever the fault mode: the faults are about
    // replies, and a device that ignored writes would only hide the write path's own faults.
    // Only late-echo touches them, and only the echo's timing.
    const QList<Output> writeEcho =
        m_fault == Fault::LateEcho
            ? QList<Output>{{Output::Late, WithCr(line),
                             static_cast<int>(QRandomGenerator::global()->bounded(
                                 kLateEchoMinMs, kLateEchoMaxMs + 1))}}
            : echoOnly;
    // A rejected write gets the same echo as an applied one; only the record tells them apart. The
    // hex test comes first because the Apply functions index into the decoded bytes.
    if (header == "09FF34") {
        const bool applied = hex && ApplyEncoderWrite(line, bytes);
        Record(ms, "encoder-write", line.size(), applied ? "applied" : "rejected");
    } else if (header == "08FF34") {
        const bool applied = hex && ApplyMasterWrite(line, bytes);
        Record(ms, "master-write", line.size(), applied ? "applied" : "rejected");
    } else if (header == "08FF36") {
        // The block offset (body byte 8) tells the two frames apart.
        const char *kind = line.mid(17, 2) == "40" ? "slave-write-2" : "slave-write-1";
        const bool applied = hex && ApplySlaveWrite(line, bytes);
        Record(ms, kind, line.size(), applied ? "applied" : "rejected");
    } else {
        Record(ms, "unknown", line.size(), "ignored");
        return echoOnly;
    }
    return writeEcho;
}

QList<Output> Device::Read(const QByteArray &line, const QByteArray &bytes, const QByteArray &block,
                           bool *answered) const {
    const QByteArray echo = WithCr(line);
    const QByteArray header = bytes.left(3);
    // The correct reply is built first, under the request's own three header bytes, and the faults
    // then cut, alter or withhold it.
    const QByteArray reply = ReplyLine(header + block);
    *answered = true;
    switch (m_fault) {
    case Fault::None:
    case Fault::LateEcho:
        break;
    case Fault::Silent:
        *answered = false;
        return {};
    case Fault::EchoOnly:
        *answered = false;
        return {Echo(echo)};
    case Fault::Split:
        return {Echo(echo), {Output::OneByteAtATime, WithCr(reply)}};
    case Fault::Together:
        return {{Output::Whole, echo + WithCr(reply)}};
    case Fault::ExtraLines:
        // Two valid-looking replies with other contents, so a reader that takes the wrong
        // line decodes something visibly different.
        return {Echo(echo), Paced(WithCr(reply)),
                Paced(WithCr(ReplyLine(header + QByteArray(block.size(), '\0')))),
                Paced(WithCr(ReplyLine(header + QByteArray(block.size(), '\xFF'))))};
    case Fault::Empty:
        return {Echo(echo), Paced("\r")};
    case Fault::Short:
        // With the 14-byte encoder block the reply has 1 + 2 * 18 = 37 characters, of which 18 are
        // sent.
        return {Echo(echo), Paced(WithCr(reply.left(reply.size() / 2)))};
    case Fault::BadCheck: {
        // Flipping one bit makes the check wrong whatever the block holds: 0x97 would become 0x96.
        const char check = static_cast<char>(Lrc(header + block) ^ 0x01);
        return {Echo(echo), Paced(WithCr(reply.left(reply.size() - 2) +
                                         QByteArray(1, check).toHex().toUpper()))};
    }
    case Fault::Garbage: {
        QByteArray noise;
        const int count = 24 + static_cast<int>(QRandomGenerator::global()->bounded(24));
        while (noise.size() < count) {
            const char c = static_cast<char>(QRandomGenerator::global()->bounded(256));
            // A CR would end the noise as a line of its own; without one it runs into the echo
            // that follows.
            if (c != '\r') {
                noise.append(c);
            }
        }
        return {Paced(noise), Echo(echo), Paced(WithCr(reply))};
    }
    case Fault::LongLine: {
        *answered = false;
        QByteArray longLine;
        longLine.reserve(kLongLineLength);
        while (longLine.size() < kLongLineLength) {
            longLine.append("0123456789ABCDEF");
        }
        longLine.truncate(kLongLineLength);
        return {Paced(longLine)};
    }
    case Fault::HangUp:
        return {Echo(echo), Paced(reply.left(reply.size() / 2)), {Output::HangUp, {}}};
    }
    return {Echo(echo), Paced(WithCr(reply))};
}

// ":09FF34" code(4) payload(14) newcode(4) Lrc
bool Device::ApplyEncoderWrite(const QByteArray &line, const QByteArray &bytes) {
    // The exact length is tested first: it guarantees 26 decoded bytes, so the ranges taken below
    // exist.
    if (line.size() != kEncoderWriteLength || Lrc(bytes) != 0) {
        return false;
    }
    if (bytes.mid(3, 4) != m_encoderCode) {
        return false;
    }
    // Body bytes 7 to 20 are the new block, and 21 to 24 the code that the next encoder write must
    // carry.
    m_encoder = bytes.mid(7, kEncoderBlockSize);
    m_encoderCode = bytes.mid(21, 4);
    return true;
}

// ":08FF34" code(4) 00 settings(53) 01 newcode(4) Lrc
bool Device::ApplyMasterWrite(const QByteArray &line, const QByteArray &bytes) {
    if (line.size() != kMasterWriteLength || Lrc(bytes) != 0) {
        return false;
    }
    if (bytes.at(7) != '\x00' || bytes.at(61) != '\x01') {
        return false;
    }
    if (bytes.mid(3, 4) != m_gprsCode) {
        return false;
    }
    // Byte 0 of the block is kept: the 53 settings in body bytes 8 to 60 go to block bytes 1 to
    // 53.
    m_master.replace(1, 53, bytes.mid(8, 53));
    m_gprsCode = bytes.mid(62, 4);
    return true;
}

// ":08FF36" code(4) 40 offset(00|40) block half(64) inner check, closing check
bool Device::ApplySlaveWrite(const QByteArray &line, const QByteArray &bytes) {
    // This length guarantees bytes 0 to 74 for the accesses below. Two checks replace the single
    // one of the other writes: the inner one covers bytes 7 to 73, and byte 74 is the closing one.
    if (line.size() != kSlaveWriteLength) {
        return false;
    }
    const quint8 length = static_cast<quint8>(bytes.at(7));
    const quint8 offset = static_cast<quint8>(bytes.at(8));
    if (length != 0x40 || (offset != 0x00 && offset != 0x40)) {
        return false;
    }
    // The inner check covers the length byte through the check itself; the closing check is
    // always the one of the header with the factory code, whatever code the frame carries.
    if (Lrc(bytes.mid(7, 67)) != 0) {
        return false;
    }
    if (static_cast<quint8>(bytes.at(74)) != Lrc(bytes.left(3) + FactoryCode())) {
        return false;
    }
    if (bytes.mid(3, 4) != m_gprsCode) {
        return false;
    }
    // Each frame replaces one half, at 0 or 64, and is applied on its own, so between the two
    // frames the block can hold one new and one old half. The access code stays as it is.
    m_slave.replace(offset, 64, bytes.mid(9, 64));
    return true;
}

} // namespace Sim
