// Numbers as bytes and back, least significant byte first on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace starveling {

// The bit pattern of a value as another type of its size: std::bit_cast, which not every
// standard library of the game's compilers has yet.
template <typename To, typename From>
To same_bits(From from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to{};
    std::memcpy(&to, &from, sizeof to);
    return to;
}

inline void put_u32(std::string& out, std::uint32_t value)
{
    // One append of four, not four of one: a long game saves tens of thousands of these.
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF),
                           static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 24)};
    out.append(bytes, 4);
}

inline void put_u64(std::string& out, std::uint64_t value)
{
    put_u32(out, static_cast<std::uint32_t>(value));
    put_u32(out, static_cast<std::uint32_t>(value >> 32));
}

inline void put_i32(std::string& out, std::int32_t value)
{
    put_u32(out, static_cast<std::uint32_t>(value));
}

// The bit pattern, so that the value comes back to the last bit.
inline void put_f32(std::string& out, float value)
{
    put_u32(out, same_bits<std::uint32_t>(value));
}

inline void put_text(std::string& out, std::string_view text)
{
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

// Reads what the put_ functions wrote. A read past the end yields zero and
// marks the reader failed, so a caller checks once, after reading everything;
// refusal says what was wrong, in words for whoever handed the bytes over.
struct ByteReader {
    std::string_view rest;
    bool failed = false;
    std::string_view refusal;
};

// The first reason given is the one kept: what follows a fault is read wrongly anyway.
inline void refuse(ByteReader& reader, std::string_view why)
{
    if (!reader.failed) reader.refusal = why;
    reader.failed = true;
}

inline bool bytes_left(const ByteReader& reader, std::size_t count)
{
    return !reader.failed && reader.rest.size() >= count;
}

// Whether count records of size bytes each can still follow, asked by division:
// count * size can wrap where size_t has 32 bits.
inline bool room_for(const ByteReader& reader, std::uint64_t count, std::size_t size)
{
    return !reader.failed && count <= reader.rest.size() / size;
}

inline std::uint32_t read_u32(ByteReader& reader)
{
    if (!bytes_left(reader, 4)) {
        refuse(reader, "the bytes end before the saved game does");
        return 0;
    }
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(reader.rest[static_cast<std::size_t>(i)]);
    reader.rest.remove_prefix(4);
    return value;
}

inline std::uint64_t read_u64(ByteReader& reader)
{
    std::uint64_t low = read_u32(reader);
    return std::uint64_t{read_u32(reader)} << 32 | low;
}

inline std::int32_t read_i32(ByteReader& reader)
{
    return static_cast<std::int32_t>(read_u32(reader));
}

inline float read_f32(ByteReader& reader) { return same_bits<float>(read_u32(reader)); }

inline std::string_view read_text(ByteReader& reader)
{
    std::uint32_t size = read_u32(reader);
    if (!bytes_left(reader, size)) {
        refuse(reader, "a text is longer than the bytes left");
        return {};
    }
    std::string_view text = reader.rest.substr(0, size);
    reader.rest.remove_prefix(size);
    return text;
}

}  // namespace starveling
