// The byte form of the rivers' log parts: values appended little-endian to one buffer, which goes
// to the data file or, behind its section head, to the extension file in one write.
#pragma once

#include <pvx/pvx_bytes.h>
#include <pvx/qrvs_log.h>
#include <pvx/simulation.h>

#include <cstdint>
#include <vector>

class CPvxRiverLogBytes
{
public:
    void I32(int32_t v) { Put(v, pvx_bytes::PutI32); }
    void U64(uint64_t v) { Put(v, pvx_bytes::PutU64); }
    void F32(float v) { Put(v, pvx_bytes::PutF32); }
    void F64(double v) { Put(v, pvx_bytes::PutF64); }
    void Byte(uint8_t v) { bytes.push_back(v); }

    bool WriteData(CQrvsLogWriter &writer) const { return writer.WriteData(bytes.data(), bytes.size()); }
    bool WriteSection(CQrvsLogWriter &writer, int32_t tag) const
    {
        return PvxWriteSectionHeader(writer, tag, uint32_t(bytes.size())) &&
               writer.WriteExtension(bytes.data(), bytes.size());
    }

    std::vector<uint8_t> bytes;

private:
    template <class T> void Put(T v, void (*put)(uint8_t *, T))
    {
        uint8_t buffer[sizeof(T)];
        put(buffer, v);
        bytes.insert(bytes.end(), buffer, buffer + sizeof(T));
    }
};
