#include "Blocks.h"

namespace {

// Encoder/GPS: 14 payload bytes; the write is header, code, payload, new code, check.
// Master: one byte before 53 settings bytes, two more after them in a full reply; the write
// is header, code, 00, settings, 01, new code, check. Slave: 128 block bytes; each of the two
// write frames is header, code, length and offset, 64 block bytes, inner and closing check.
const std::array<BlockFrames, 3> kFrames = {{
    {BlockId::Encoder, "09FF33", "09FF34", 3, 14, 3 + 14 + 1, 3 + 4 + 14 + 4 + 1},
    {BlockId::Master, "08FF33", "08FF34", 4, 53, 3 + 56 + 1, 3 + 4 + 1 + 53 + 1 + 4 + 1},
    {BlockId::Slave, "08FF35", "08FF36", 3, 128, 3 + 128 + 1, 3 + 4 + 2 + 64 + 1 + 1},
}};

struct KeyOfBlock {
    BlockId Block;
    const char *Key;
};

const std::array<KeyOfBlock, 3> kKeys = {{
    {BlockId::Encoder, "encoder"},
    {BlockId::Master, "master"},
    {BlockId::Slave, "slave"},
}};

} // namespace

QString BlockKey(BlockId block) {
    for (const KeyOfBlock &key : kKeys) {
        if (key.Block == block) {
            return QString::fromLatin1(key.Key);
        }
    }
    return {};
}

std::optional<BlockId> BlockFromKey(QStringView key) {
    for (const KeyOfBlock &known : kKeys) {
        if (key == QLatin1String(known.Key)) {
            return known.Block;
        }
    }
    return std::nullopt;
}

const BlockFrames &FramesOf(BlockId block) {
    for (const BlockFrames &frames : kFrames) {
        if (frames.Block == block) {
            return frames;
        }
    }
    return kFrames.front();
}

std::optional<BlockId> BlockOfKind(int kind) {
    for (const BlockFrames &frames : kFrames) {
        if (static_cast<int>(frames.Block) == kind) {
            return frames.Block;
        }
    }
    return std::nullopt;
}

std::optional<BlockId> BlockOfReadHeader(const QByteArray &header) {
    for (const BlockFrames &frames : kFrames) {
        if (header == frames.ReadHeader) {
            return frames.Block;
        }
    }
    return std::nullopt;
}

std::optional<BlockId> BlockOfWriteHeader(const QByteArray &header) {
    for (const BlockFrames &frames : kFrames) {
        if (header == frames.WriteHeader) {
            return frames.Block;
        }
    }
    return std::nullopt;
}
