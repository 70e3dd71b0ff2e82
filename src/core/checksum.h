// CRC-32, the checksum of zip and PNG, so that a saved game spoilt by accident is told from one written.
#pragma once

#include <cstdint>
#include <string_view>

namespace starveling {

// The reflected polynomial 0xEDB88320, starting from and finishing with all bits set:
// "123456789" gives 0xCBF43926.
std::uint32_t crc32(std::string_view bytes);

}  // namespace starveling
