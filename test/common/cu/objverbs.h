// Test helpers for the object verbs: answer verbs built field by field, file specifications, attribute blocks.
#pragma once
#include "verbplay.h"
#include "common/filem/fmspec.h"

// A verb with its fixed part ending at dataStart; items are appended in call order.
struct VerbBuild {
    Bytes fixed;
    Bytes data;
    VerbBuild(uint8 code, uint32 dataStart) : fixed(dataStart, 0)
    {
        fixed[2] = code;
        fixed[3] = 0xA5;
    }
    VerbBuild &u8(uint32 at, uint8 v) { fixed.at(at) = v; return *this; }
    VerbBuild &u16(uint32 at, uint32 v) { fixed.at(at) = (uint8)(v >> 8); fixed.at(at + 1) = (uint8)v; return *this; }
    VerbBuild &u32(uint32 at, uint32 v)
    {
        for (int i = 0; i < 4; i++)
            fixed.at(at + i) = (uint8)(v >> (24 - 8 * i));
        return *this;
    }
    VerbBuild &pair(uint32 at, uint32 off, uint32 len) { return u16(at, off).u16(at + 2, len); }
    VerbBuild &item(uint32 at, const Bytes &b)
    {
        pair(at, (uint32)data.size(), (uint32)b.size());
        data.insert(data.end(), b.begin(), b.end());
        return *this;
    }
    VerbBuild &raw(const Bytes &b)
    {
        data.insert(data.end(), b.begin(), b.end());
        return *this;
    }
    VerbBuild &date(uint32 at, uint32 year, uint8 mon, uint8 day)
    {
        return u16(at, year).u8(at + 2, mon).u8(at + 3, day).u8(at + 4, 12).u8(at + 5, 30).u8(at + 6, 15);
    }
    uint32 dataOffset() const { return (uint32)data.size(); }
    Bytes done() const
    {
        Bytes v = cat({fixed, data});
        v[0] = (uint8)(v.size() >> 8);
        v[1] = (uint8)v.size();
        return v;
    }
};

// A file specification freed at the end of the scope.
struct SpecHolder {
    fileSpec_t *spec;
    SpecHolder(const char *fs, const char *hl, const char *ll, uint32 fsID = 7)
        : spec(fmNewFileSpec(fs, hl, ll))
    {
        fmSetfsID(spec, fsID);
    }
    ~SpecHolder() { fmDeleteFileSpec(spec); }
    SpecHolder(const SpecHolder &) = delete;
    SpecHolder &operator=(const SpecHolder &) = delete;
};

// This client's own 97-byte network attribute block: portable header, then the dependent part.
inline Bytes ownAttribBlock(uint8 version = 6, uint8 origin = 1, uint8 flags = 0, uint32 sizeLow = 1234,
                            uint16 objType = 1)
{
    Bytes b = {version, 6, 20, 0, 77, 12, 0, origin};
    Bytes size = cat({be32(0), be32(sizeLow)});
    b.insert(b.end(), size.begin(), size.end());
    b.push_back((uint8)(objType >> 8));
    b.push_back((uint8)objType);
    b.push_back(flags);
    b.push_back(0);
    Bytes dep(77, 0);
    dep[0] = 2;                          // dependent-part version
    Bytes mode = be32(0100644);
    std::copy(mode.begin(), mode.end(), dep.begin() + 5);
    b.insert(b.end(), dep.begin(), dep.end());
    return b;
}
