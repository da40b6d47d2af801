#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>

namespace sonavex {

/// Reads the packed fields of a record that a host hands back. A read past the end gives zeros and
/// marks the reader as failed, so that a parser checks once after a group of fields.
class ByteReader {
public:
    /// For records that are passed without a size, and so must be checked field by field.
    static constexpr std::size_t kUnknownSize = std::numeric_limits<std::size_t>::max();

    ByteReader(const void* record, std::size_t size)
        : m_next(static_cast<const uint8_t*>(record)), m_left(size) {}

    template <typename T>
    T Read() {
        T value{};
        ReadInto(std::span(&value, 1));
        return value;
    }

    template <typename T>
    void ReadInto(std::span<T> values) {
        static_assert(std::is_trivially_copyable_v<T>);
        const uint8_t* source = m_next;
        if (Skip(values.size_bytes()) && !values.empty())
            std::memcpy(values.data(), source, values.size_bytes());
    }

    bool Skip(std::size_t bytes) {
        m_failed |= bytes > m_left;
        if (m_failed) return false;
        m_next += bytes;
        m_left -= bytes;
        return true;
    }

    /// Whether `count` items are left. Ask before allocating for a count that came from the record.
    bool Holds(std::size_t count, std::size_t itemBytes) const {
        return !m_failed && count <= m_left / itemBytes;
    }
    bool Failed() const { return m_failed; }

private:
    const uint8_t* m_next;
    std::size_t m_left;
    bool m_failed = false;
};

/// Writes packed fields. With a null record it only counts, which gives the size to report.
class ByteWriter {
public:
    explicit ByteWriter(void* record) : m_record(static_cast<uint8_t*>(record)) {}

    template <typename T>
    void Write(const std::type_identity_t<T>& value) {
        WriteAll<T>({&value, 1});
    }

    template <typename T>
    void WriteAll(std::span<const std::type_identity_t<T>> values) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (m_record && !values.empty())
            std::memcpy(m_record + m_size, values.data(), values.size_bytes());
        m_size += values.size_bytes();
    }

    /// Leaves bytes as the host had them.
    void Skip(std::size_t bytes) { m_size += bytes; }
    std::size_t Size() const { return m_size; }

private:
    uint8_t* m_record;
    std::size_t m_size = 0;
};

}  // namespace sonavex
