#pragma once

#include <cstddef>
#include <cstdint>

// The traditional PKWARE stream cipher of encrypted zip items: three keys
// seeded from the password and stirred by every plain byte.
class ZipCipher {
public:
    // Bytes of random header in front of every encrypted item's data.
    static constexpr std::size_t kHeaderSize = 12;

    explicit ZipCipher(const char* password);

    void decrypt(std::uint8_t* data, std::size_t length);

    // Decrypts an item's header; true when its last byte carries the check
    // value (the high byte of the CRC, or of the DOS time when the item has a
    // data descriptor), i.e. the password fits.
    bool acceptHeader(std::uint8_t (&header)[kHeaderSize], std::uint8_t checkByte);

private:
    void updateKeys(std::uint8_t plain);
    std::uint8_t streamByte() const;

    std::uint32_t keys_[3];
};
