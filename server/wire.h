// Bounded big-endian reader and verb builder of the storage server's own codec.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace srv {

using Bytes = std::vector<uint8_t>;

// Seven-byte wire date: u16 year, month, day, hour, minute, second.
struct WireDate {
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const WireDate &) const = default;
};
WireDate dateMinusInfinity();
WireDate datePlusInfinity();
// The current local time as a wire date.
WireDate dateNow();
WireDate dateFromEpoch(int64_t seconds);
// The inverse, in the server's local time; false for a date that names no time (the open
// bounds included, which the caller handles first).
bool epochFromDate(const WireDate &d, int64_t &seconds);
// "YYYY-MM-DD HH:MM:SS", or "-inf" / "+inf" for the open bounds.
std::string dateText(const WireDate &d);

void putU16(uint8_t *p, uint16_t v);
void putU32(uint8_t *p, uint32_t v);
uint16_t getU16(const uint8_t *p);
uint32_t getU32(const uint8_t *p);

// Reads fields of one verb at absolute offsets. Every accessor checks the bounds and
// sets the failure mark instead of reading past the end, so a decoder can read all
// fields first and test ok() once.
class WireReader {
public:
    WireReader(const uint8_t *data, size_t length) : data_(data), length_(length) {}
    bool ok() const { return ok_; }
    size_t length() const { return length_; }
    const uint8_t *data() const { return data_; }

    uint8_t u8(size_t at);
    uint16_t u16(size_t at);
    uint32_t u32(size_t at);
    uint64_t u64(size_t at);  // two u32, high half first
    WireDate date(size_t at);
    // The item that an offset/length pair at `pairAt` addresses; the offset counts from
    // `dataStart`. A pair outside the verb marks failure and yields an empty item.
    Bytes item(size_t pairAt, size_t dataStart);
    std::string itemText(size_t pairAt, size_t dataStart);
    // Raw bytes at an absolute position.
    Bytes bytes(size_t at, size_t count);

private:
    bool check(size_t at, size_t count);
    const uint8_t *data_;
    size_t length_;
    bool ok_ = true;
};

// Builds one outgoing verb: a fixed part of known size, zeroed, then items appended to
// the data area in the order of the layout; finish() writes the short header (or the
// extended one when asked or when the verb outgrows the short form).
class VerbBuilder {
public:
    VerbBuilder(uint32_t code, size_t fixedSize);
    void u8(size_t at, uint8_t v);
    void u16(size_t at, uint16_t v);
    void u32(size_t at, uint32_t v);
    void u64(size_t at, uint64_t v);
    void date(size_t at, const WireDate &d);
    void raw(size_t at, const uint8_t *p, size_t n);
    // Appends an item to the data area and writes its pair at `pairAt`.
    void item(size_t pairAt, const uint8_t *p, size_t n);
    void item(size_t pairAt, const Bytes &b) { item(pairAt, b.data(), b.size()); }
    void item(size_t pairAt, const std::string &s) {
        item(pairAt, reinterpret_cast<const uint8_t *>(s.data()), s.size());
    }
    // Appends bytes to the data area without a pair.
    void append(const uint8_t *p, size_t n);
    size_t dataLength() const { return buf_.size() - fixed_; }
    Bytes finish(bool extended = false);

private:
    uint32_t code_;
    size_t fixed_;
    Bytes buf_;
};

std::string hexBytes(const uint8_t *p, size_t n, size_t limit);

}  // namespace srv
