/*
 * Decrypts data in place, byte by byte, with three keys that change after each byte. The key state
 * carries over between calls, so an item's header must go through acceptHeader first and its data
 * must follow in order, without gaps.
 */
#include "app/zip/ZipCipher.h"

#include <zlib.h>

namespace {
std::uint32_t crcStep(std::uint32_t crc, std::uint8_t byte)
{
    static const z_crc_t* table = get_crc_table();
    return static_cast<std::uint32_t>(table[(crc ^ byte) & 0xff]) ^ (crc >> 8);
}
} // namespace

ZipCipher::ZipCipher(const char* password)
    : keys_ {305419896u, 591751049u, 878082192u}
{
    for (const char* p = password; p && *p; ++p)
        updateKeys(static_cast<std::uint8_t>(*p));
}

void ZipCipher::updateKeys(std::uint8_t plain)
{
    // Each key feeds on the one just updated, so these three steps cannot be reordered.
    keys_[0] = crcStep(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xff)) * 134775813u + 1;
    keys_[2] = crcStep(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
}

std::uint8_t ZipCipher::streamByte() const
{
    const std::uint32_t t = (keys_[2] | 2) & 0xffff;
    return static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
}

void ZipCipher::decrypt(std::uint8_t* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        data[i] ^= streamByte();
        // data[i] is plain by now, which is what the keys must be stirred with.
        updateKeys(data[i]);
    }
}

bool ZipCipher::acceptHeader(std::uint8_t (&header)[kHeaderSize], std::uint8_t checkByte)
{
    decrypt(header, kHeaderSize);
    return header[kHeaderSize - 1] == checkByte;
}
