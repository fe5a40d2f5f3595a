// Bounded big-endian reader, verb builder and wire dates of the storage server.
#include "server/wire.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

// Converts between the bytes of a verb and host values, high byte first whatever the machine's own
// order. Reads go through one bounds check that leaves a lasting failure mark, so a zero or empty
// result means nothing until ok() has been asked. Building runs the other way: the fixed part
// starts zeroed, fields and items are filled in, and finish() alone writes the header, so a verb
// is not ready to send before it. Dates share one seven-byte form in which two reserved values
// stand for the open bounds.
[[maybe_unused]] static const char trSrcFile[] = "wire.cpp";

namespace srv {

WireDate dateMinusInfinity() { return WireDate{}; }

// Only the year is raised; the other fields stay zero. dateText() compares all six fields, so year
// 65535 with month 1 prints as digits, not as "+inf".
WireDate datePlusInfinity()
{
    WireDate d;
    d.year = 65535;
    return d;
}

WireDate dateFromEpoch(int64_t seconds)
{
    time_t t = static_cast<time_t>(seconds);
    struct tm tmv;
    // Wire dates are the server's local time, as the client's own dates are local: a
    // client on the same machine compares them with its point-in-time dates directly.
    localtime_r(&t, &tmv);
    WireDate d;
    d.year = static_cast<uint16_t>(tmv.tm_year + 1900);
    d.month = static_cast<uint8_t>(tmv.tm_mon + 1);
    d.day = static_cast<uint8_t>(tmv.tm_mday);
    d.hour = static_cast<uint8_t>(tmv.tm_hour);
    d.minute = static_cast<uint8_t>(tmv.tm_min);
    d.second = static_cast<uint8_t>(tmv.tm_sec);
    return d;
}

bool epochFromDate(const WireDate &d, int64_t &seconds)
{
    // Years 0 and 65535 fall outside the range, which is how both open bounds are refused. Second
    // 60 is let through for a leap second; mktime carries it into the next minute.
    if (d.year < 1900 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 ||
        d.day > 31 || d.hour > 23 || d.minute > 59 || d.second > 60)
        return false;
    struct tm tmv = {};
    tmv.tm_year = d.year - 1900;
    tmv.tm_mon = d.month - 1;
    tmv.tm_mday = d.day;
    tmv.tm_hour = d.hour;
    tmv.tm_min = d.minute;
    tmv.tm_sec = d.second;
    // A negative value lets mktime work out whether summer time applies; zero would shift summer
    // dates by an hour in zones that have it.
    tmv.tm_isdst = -1;
    time_t t = mktime(&tmv);
    if (t == static_cast<time_t>(-1))
        return false;
    seconds = static_cast<int64_t>(t);
    return true;
}

WireDate dateNow() { return dateFromEpoch(static_cast<int64_t>(time(nullptr))); }

std::string dateText(const WireDate &d)
{
    if (d == dateMinusInfinity())
        return "-inf";
    if (d == datePlusInfinity())
        return "+inf";
    // Even the largest field values need only 25 characters and the NUL.
    char buf[40];
    snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", d.year, d.month, d.day, d.hour,
             d.minute, d.second);
    return buf;
}

void putU16(uint8_t *p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void putU32(uint8_t *p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint16_t getU16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

uint32_t getU32(const uint8_t *p)
{
    // The casts come before the shifts: a byte of 0x80 or more, shifted by 24 as an int, would
    // reach the sign bit.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

bool WireReader::check(size_t at, size_t count)
{
    // Subtracting avoids a sum that could wrap. With length 10, at 8 and count 4, 4 > 2 fails; at
    // 10 with count 0 passes, so an empty data area is legal.
    if (at > length_ || count > length_ - at) {
        ok_ = false;
        return false;
    }
    return true;
}

uint8_t WireReader::u8(size_t at) { return check(at, 1) ? data_[at] : 0; }
uint16_t WireReader::u16(size_t at) { return check(at, 2) ? getU16(data_ + at) : 0; }
uint32_t WireReader::u32(size_t at) { return check(at, 4) ? getU32(data_ + at) : 0; }

uint64_t WireReader::u64(size_t at)
{
    if (!check(at, 8))
        return 0;
    return static_cast<uint64_t>(getU32(data_ + at)) << 32 | getU32(data_ + at + 4);
}

WireDate WireReader::date(size_t at)
{
    WireDate d;
    if (!check(at, 7))
        return d;
    d.year = getU16(data_ + at);
    d.month = data_[at + 2];
    d.day = data_[at + 3];
    d.hour = data_[at + 4];
    d.minute = data_[at + 5];
    d.second = data_[at + 6];
    return d;
}

Bytes WireReader::item(size_t pairAt, size_t dataStart)
{
    if (!check(pairAt, 4) || !check(dataStart, 0))
        return {};
    size_t off = getU16(data_ + pairAt);
    size_t len = getU16(data_ + pairAt + 2);
    // A zero length means an absent item: its offset is not looked at and no failure is marked.
    if (len == 0)
        return {};
    // With dataStart 20, the pair (5, 3) takes bytes 25 to 27.
    if (!check(dataStart + off, len))
        return {};
    return Bytes(data_ + dataStart + off, data_ + dataStart + off + len);
}

std::string WireReader::itemText(size_t pairAt, size_t dataStart)
{
    Bytes b = item(pairAt, dataStart);
    return std::string(b.begin(), b.end());
}

Bytes WireReader::bytes(size_t at, size_t count)
{
    if (!check(at, count))
        return {};
    return Bytes(data_ + at, data_ + at + count);
}

VerbBuilder::VerbBuilder(uint32_t code, size_t fixedSize) : code_(code), fixed_(fixedSize)
{
    if (fixedSize < 4)
        throw std::logic_error("verb fixed part below the header");
    // Room for the items of an answer (names, owner, attribute block) without growing.
    buf_.reserve(fixedSize + 256);
    buf_.assign(fixedSize, 0);
}

static void needRoom(size_t at, size_t n, size_t fixed)
{
    // Offsets 0 to 3 belong to the header that finish() writes. A breach is a programming error,
    // hence the exception and not a failure mark.
    if (at < 4 || at + n > fixed)
        throw std::logic_error("verb field outside the fixed part");
}

void VerbBuilder::u8(size_t at, uint8_t v)
{
    needRoom(at, 1, fixed_);
    buf_[at] = v;
}

void VerbBuilder::u16(size_t at, uint16_t v)
{
    needRoom(at, 2, fixed_);
    putU16(&buf_[at], v);
}

void VerbBuilder::u32(size_t at, uint32_t v)
{
    needRoom(at, 4, fixed_);
    putU32(&buf_[at], v);
}

void VerbBuilder::u64(size_t at, uint64_t v)
{
    u32(at, static_cast<uint32_t>(v >> 32));
    u32(at + 4, static_cast<uint32_t>(v));
}

void VerbBuilder::date(size_t at, const WireDate &d)
{
    needRoom(at, 7, fixed_);
    putU16(&buf_[at], d.year);
    buf_[at + 2] = d.month;
    buf_[at + 3] = d.day;
    buf_[at + 4] = d.hour;
    buf_[at + 5] = d.minute;
    buf_[at + 6] = d.second;
}

void VerbBuilder::raw(size_t at, const uint8_t *p, size_t n)
{
    needRoom(at, n, fixed_);
    if (n)
        memcpy(&buf_[at], p, n);
}

void VerbBuilder::item(size_t pairAt, const uint8_t *p, size_t n)
{
    // Taken before the append, so it is where this item will start. Items of 5 and 3 bytes get the
    // pairs (0, 5) and (5, 3).
    size_t off = dataLength();
    // Pairs are u16: an item that cannot be addressed is a fault of the caller, which
    // must have bounded what it sends.
    if (off > 0xFFFF || n > 0xFFFF)
        throw std::length_error("verb item beyond a 16-bit pair");
    u16(pairAt, static_cast<uint16_t>(off));
    u16(pairAt + 2, static_cast<uint16_t>(n));
    append(p, n);
}

void VerbBuilder::append(const uint8_t *p, size_t n)
{
    if (n)
        buf_.insert(buf_.end(), p, p + n);
}

Bytes VerbBuilder::finish(bool extended)
{
    // Code 8 in byte 2 marks the extended form, so a verb whose own code is 8 cannot use the short
    // one.
    if (!extended && (buf_.size() > 0xFFFF || code_ > 255 || code_ == 8))
        extended = true;
    if (!extended) {
        Bytes out = buf_;
        putU16(&out[0], static_cast<uint16_t>(out.size()));
        out[2] = static_cast<uint8_t>(code_);
        out[3] = 0xA5;
        return out;
    }
    // Twelve header bytes replace four, so a 20-byte verb becomes 28. Item pairs stay valid
    // because they count from the data area, not from the start of the verb.
    Bytes out(12, 0);
    out.insert(out.end(), buf_.begin() + 4, buf_.end());
    out[2] = 8;
    out[3] = 0xA5;
    putU32(&out[4], code_);
    putU32(&out[8], static_cast<uint32_t>(out.size()));
    return out;
}

std::string hexBytes(const uint8_t *p, size_t n, size_t limit)
{
    std::string s;
    char b[4];
    for (size_t i = 0; i < n && i < limit; i++) {
        snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    if (n > limit)
        s += "..";
    return s;
}

}  // namespace srv
