/*
 * Maps an X window dump (XWD) file read-only and counts the pixels close to a given colour. Open
 * decodes the header once and sets m_pixels only as its last step; Count reads the pixels in place
 * and returns 0 while m_pixels is null. The mapping is shared, so pixels another process writes to
 * the file later show up in the next Count without reopening. The destructor releases the mapping.
 */
#include "FrameBuffer.h"

#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The XWD header: 25 big-endian 32-bit fields, then the window's name, then the colour map.
enum Field {
    kHeaderSize = 0,
    kPixmapWidth = 4,
    kPixmapHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kRedMask = 14,
    kGreenMask = 15,
    kBlueMask = 16,
    kColours = 19,
    kFields = 25,
};
constexpr int kColourEntryBytes = 12;

unsigned BigEndian(const unsigned char *at) {
    return (unsigned{at[0]} << 24) | (unsigned{at[1]} << 16) | (unsigned{at[2]} << 8) |
           unsigned{at[3]};
}

// The 8-bit value of `pixel` under `mask`.
int Channel(unsigned pixel, unsigned mask) {
    // Without a set bit the shift search below would never end.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1U) == 0) {
        ++shift;
    }
    const unsigned value = (pixel & mask) >> shift;
    const unsigned maximum = mask >> shift;
    // Scales to 0-255 whatever the mask's width: under a ten-bit mask 512 becomes 512 * 255 / 1023
    // = 127.
    return static_cast<int>(value * 255U / maximum);
}

} // namespace

FrameBuffer::~FrameBuffer() {
    if (m_map != nullptr) {
        ::munmap(m_map, static_cast<size_t>(m_size));
    }
}

bool FrameBuffer::Open(const QString &path) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info = {};
    // At least 100 bytes are needed, so that every header field read below lies inside the
    // mapping.
    if (::fstat(fd, &info) != 0 || info.st_size < kFields * 4) {
        ::close(fd);
        return false;
    }
    m_size = static_cast<qsizetype>(info.st_size);
    m_map = ::mmap(nullptr, static_cast<size_t>(m_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (m_map == MAP_FAILED) {
        // MAP_FAILED is not null, and the destructor unmaps whatever is not null.
        m_map = nullptr;
        return false;
    }
    const auto *bytes = static_cast<const unsigned char *>(m_map);
    const auto field = [&](int index) { return BigEndian(bytes + 4 * index); };
    const unsigned bitsPerPixel = field(kBitsPerPixel);
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        return false;
    }
    m_width = static_cast<int>(field(kPixmapWidth));
    m_height = static_cast<int>(field(kPixmapHeight));
    m_bytesPerLine = static_cast<int>(field(kBytesPerLine));
    m_bytesPerPixel = static_cast<int>(bitsPerPixel / 8);
    m_msbFirst = field(kByteOrder) != 0;
    m_redMask = field(kRedMask);
    m_greenMask = field(kGreenMask);
    m_blueMask = field(kBlueMask);
    // A 160-byte header with 256 colours puts the first pixel at 160 + 256 * 12 = 3232.
    const qsizetype offset = static_cast<qsizetype>(field(kHeaderSize)) +
                             static_cast<qsizetype>(field(kColours)) * kColourEntryBytes;
    if (offset + static_cast<qsizetype>(m_bytesPerLine) * m_height > m_size) {
        return false;
    }
    m_pixels = bytes + offset;
    return true;
}

int FrameBuffer::Count(const QColor &colour, int tolerance, int step) const {
    if (m_pixels == nullptr) {
        return 0;
    }
    int count = 0;
    // Counts samples, not area: a step of 4 on 204 x 197 pixels tests 51 * 50 = 2550. The step
    // must be positive for the loops to advance.
    for (int y = 0; y < m_height; y += step) {
        // Rows are m_bytesPerLine apart, which can exceed the width's bytes through padding.
        const unsigned char *row = m_pixels + static_cast<qsizetype>(y) * m_bytesPerLine;
        for (int x = 0; x < m_width; x += step) {
            const unsigned char *at = row + static_cast<qsizetype>(x) * m_bytesPerPixel;
            unsigned pixel = 0;
            for (int b = 0; b < m_bytesPerPixel; ++b) {
                // With four bytes per pixel the first byte shifts by 24 when the most significant
                // comes first, otherwise by 0.
                const int shift = m_msbFirst ? 8 * (m_bytesPerPixel - 1 - b) : 8 * b;
                pixel |= unsigned{at[b]} << shift;
            }
            if (std::abs(Channel(pixel, m_redMask) - colour.red()) <= tolerance &&
                std::abs(Channel(pixel, m_greenMask) - colour.green()) <= tolerance &&
                std::abs(Channel(pixel, m_blueMask) - colour.blue()) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}
