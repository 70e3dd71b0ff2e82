// CRC-32 as zip and PNG have it: the published check values, and every length around the eight-byte steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/checksum.h"

namespace starveling::testing {
namespace {

TEST(Checksum, GivesThePublishedValues)
{
    struct Case {
        std::string_view bytes;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& each : cases) EXPECT_EQ(crc32(each.bytes), each.crc) << each.bytes;
}

// The definition itself, a bit at a time.
std::uint32_t crc32_bit_by_bit(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320u : 0);
    }
    return ~crc;
}

TEST(Checksum, AgreesWithTheDefinitionAtEveryLength)
{
    std::string bytes;
    for (int length = 0; length < 70; ++length) {
        EXPECT_EQ(crc32(bytes), crc32_bit_by_bit(bytes)) << length;
        bytes += static_cast<char>(length * 37 + 11);
    }
}

}  // namespace
}  // namespace starveling::testing
