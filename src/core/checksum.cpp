// CRC-32 eight bytes at a time ("slicing by eight") from tables made at compile time.
#include "core/checksum.h"

#include <array>
#include <cstddef>

namespace starveling {

namespace {

constexpr std::uint32_t POLYNOMIAL = 0xEDB88320u;

// Row 0 is the classic table, a byte at a time; row k takes a byte through k
// more zero bytes, so that eight bytes are folded in with eight lookups and no
// dependence between them.
constexpr std::array<std::array<std::uint32_t, 256>, 8> make_tables()
{
    std::array<std::array<std::uint32_t, 256>, 8> tables{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? crc >> 1 ^ POLYNOMIAL : crc >> 1;
        tables[0][byte] = crc;
    }
    for (std::size_t row = 1; row < 8; ++row)
        for (std::size_t byte = 0; byte < 256; ++byte)
            tables[row][byte] =
                tables[row - 1][byte] >> 8 ^ tables[0][tables[row - 1][byte] & 0xFF];
    return tables;
}

constexpr std::array<std::array<std::uint32_t, 256>, 8> TABLES = make_tables();

std::uint32_t byte_at(std::string_view bytes, std::size_t i)
{
    return static_cast<unsigned char>(bytes[i]);
}

}  // namespace

std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint32_t low = crc ^ (byte_at(bytes, i) | byte_at(bytes, i + 1) << 8 |
                                   byte_at(bytes, i + 2) << 16 | byte_at(bytes, i + 3) << 24);
        crc = TABLES[7][low & 0xFF] ^ TABLES[6][low >> 8 & 0xFF] ^ TABLES[5][low >> 16 & 0xFF] ^
              TABLES[4][low >> 24] ^ TABLES[3][byte_at(bytes, i + 4)] ^
              TABLES[2][byte_at(bytes, i + 5)] ^ TABLES[1][byte_at(bytes, i + 6)] ^
              TABLES[0][byte_at(bytes, i + 7)];
    }
    for (; i < bytes.size(); ++i) crc = crc >> 8 ^ TABLES[0][(crc ^ byte_at(bytes, i)) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace starveling
