#pragma once

// The screen of a virtual X server started with -fbdir: the server keeps its screen in a file
// (XWD format) that it draws into, so what a window shows can be looked at while it shows it,
// from outside the program and without asking the server. Used to see when a tile turns a
// colour.

#include <QColor>
#include <QString>

class FrameBuffer {
public:
    FrameBuffer() = default;
    FrameBuffer(const FrameBuffer &) = delete;
    FrameBuffer &operator=(const FrameBuffer &) = delete;
    ~FrameBuffer();

    // Maps the screen file (e.g. DIR/Xvfb_screen0); false when it is not a 24 or 32 bit
    // true-colour XWD image.
    bool Open(const QString &path);
    // How many pixels of every `step`-th row and column are within `tolerance` of `colour` in
    // each of red, green and blue.
    int Count(const QColor &colour, int tolerance, int step) const;

private:
    void *m_map = nullptr;
    qsizetype m_size = 0;
    const unsigned char *m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_bytesPerLine = 0;
    int m_bytesPerPixel = 0;
    bool m_msbFirst = false;
    unsigned m_redMask = 0;
    unsigned m_greenMask = 0;
    unsigned m_blueMask = 0;
};
