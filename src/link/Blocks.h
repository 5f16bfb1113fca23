#pragma once

// The device's three configuration blocks as the serial line knows them: which block a frame
// belongs to, the headers of its read request, write and reply, and how long each line is.
// Every layer that builds, checks or describes a frame takes these from here.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The same numbers as the reply kinds of the exchange engine.
enum class BlockId { Encoder = 1, Master = 2, Slave = 3 };

// Every block, in the order a device is read and written.
inline constexpr std::array<BlockId, 3> kAllBlocks = {BlockId::Encoder, BlockId::Master,
                                                      BlockId::Slave};

// One block's frames. Lengths count bytes of the body, that is the hex pairs after the ':',
// header included and check digits included; a line on the wire has ':' + two digits per byte
// + CR.
struct BlockFrames {
    BlockId Block;
    // Header of the read request; the reply starts with the same three bytes.
    const char *ReadHeader;
    // Header of the write frame (of each frame, for the slave's two).
    const char *WriteHeader;
    // The reply byte that holds the block's first byte.
    int ReplyBlockFirstByte;
    // The block: the bytes of the reply the decoder reads, and what a write carries.
    int BlockBytes;
    // The longest reply the block has: header, every byte the device sends, check.
    int ReplyFullBytes;
    // The write frame's body: header, codes, payload, check (both checks of a slave frame).
    int WriteBytes;

    // The shortest reply that holds the whole block: up to its last byte, and the check.
    int ReplyMinimumBytes() const { return ReplyBlockFirstByte + BlockBytes + 1; }
};

// The block's key in profiles, vars, the history and on the command line: "encoder",
// "master", "slave". The one spelling of it; empty for a number that names no block (a damaged
// record, say).
QString BlockKey(BlockId block);

// The block a key names; none for any other text, keys being compared exactly.
std::optional<BlockId> BlockFromKey(QStringView key);

// Body of a read request: header, access code, check.
inline constexpr int kReadRequestBytes = 3 + 4 + 1;
// An access code on the line: four bytes, eight hex digits.
inline constexpr int kAccessCodeBytes = 4;

// The frames of `block`.
const BlockFrames &FramesOf(BlockId block);

// The block of a reply kind of the exchange engine (1, 2, 3); none for any other number.
std::optional<BlockId> BlockOfKind(int kind);

// The block whose read request (and reply) carries this header, in uppercase hex; none for
// any other header.
std::optional<BlockId> BlockOfReadHeader(const QByteArray &header);

// The block whose write frame carries this header, in uppercase hex; none for any other.
std::optional<BlockId> BlockOfWriteHeader(const QByteArray &header);
