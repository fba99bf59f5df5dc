/*
 * Writes a GIF byte by byte: header, a fixed 256-colour table, the loop block, then per frame a
 * control block, an image descriptor and the pixels as 9-bit codes. indexOf() chooses the table
 * entry and BitPacker turns codes into length-prefixed blocks.
 */
#include "resources/picturegen/GifWriter.h"

#include <vector>

namespace {

constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kTransparent = 0;

void put16(QByteArray& out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// 3-3-2 colour of a pixel; index 0 stands for transparent, so black uses
// the darkest blue instead.
int indexOf(QRgb px)
{
    if (qAlpha(px) < 128)
        return kTransparent;
    // For example (255, 128, 64) gives 7 << 5 | 4 << 2 | 1 = 241.
    const int i = (qRed(px) >> 5) << 5 | (qGreen(px) >> 5) << 2 | (qBlue(px) >> 6);
    return i == kTransparent ? 1 : i;
}

// Packs codes lowest bit first. At most 7 bits wait between calls, so the accumulator holds 16 at
// the most.
class BitPacker {
public:
    void add(int code)
    {
        m_acc |= quint32(code) << m_bits;
        m_bits += 9;
        while (m_bits >= 8) {
            m_bytes.push_back(char(m_acc & 0xff));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    QByteArray blocks()
    {
        if (m_bits > 0)
            m_bytes.push_back(char(m_acc & 0xff));
        QByteArray out;
        // A data block carries up to 255 bytes after its length byte; a zero length ends the data.
        for (std::size_t at = 0; at < m_bytes.size(); at += 255) {
            const int n = int(std::min<std::size_t>(255, m_bytes.size() - at));
            out.append(char(n));
            out.append(m_bytes.data() + at, n);
        }
        out.append('\0');
        return out;
    }

private:
    std::vector<char> m_bytes;
    quint32 m_acc = 0;
    int m_bits = 0;
};

} // namespace

QByteArray GifWriter::encode(const QImage& strip, int frames, int delayMs)
{
    const QImage image = strip.convertToFormat(QImage::Format_ARGB32);
    // Needs frames of at least 1; columns left over by the division are not written.
    const int w = image.width() / frames;
    const int h = image.height();
    QByteArray out("GIF89a");
    put16(out, w);
    put16(out, h);
    out.append(char(0xf7)); // global table of 256 colours
    out.append('\0');
    out.append('\0');
    for (int i = 0; i < 256; ++i) {
        out.append(char(((i >> 5) & 7) * 255 / 7));
        out.append(char(((i >> 2) & 7) * 255 / 7));
        out.append(char((i & 3) * 255 / 3));
    }
    // Loop for ever.
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
    put16(out, 0);
    out.append('\0');
    for (int f = 0; f < frames; ++f) {
        out.append("\x21\xf9\x04", 3);
        out.append(char(2 << 2 | 1)); // restore to background, transparent index set
        // GIF counts in hundredths of a second, so 45 ms becomes 4.
        put16(out, delayMs / 10);
        out.append(char(kTransparent));
        out.append('\0');
        out.append(',');
        put16(out, 0);
        put16(out, 0);
        put16(out, w);
        put16(out, h);
        out.append('\0');
        out.append(char(8)); // minimum code size
        BitPacker packer;
        int sinceClear = 0;
        packer.add(kClear);
        for (int y = 0; y < h; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                // After a clear, 254 literals make a decoder add 253 entries, 258 to 510, so codes
                // stay 9 bits wide.
                if (sinceClear == 254) {
                    packer.add(kClear);
                    sinceClear = 0;
                }
                packer.add(indexOf(line[f * w + x]));
                ++sinceClear;
            }
        }
        packer.add(kEnd);
        out.append(packer.blocks());
    }
    out.append(';');
    return out;
}
