// The terrain-cache key and the river state files: the key bytes of the channel network, the
// file sinks and engine streams over C streams, and the saving and checked loading of the rivers'
// states in the terrain cache folder.
#include <pvx/pvx_app.h>
#include <pvx/pvx_bytes.h>
#include <pvx/river.h>
#include <pvx/sim_river.h>
#include <pvx/simulation.h>
#include <pvx/terrain_cache.h>

#include <orva/md5.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

// --- Key sinks and streams -----------------------------------------------------------------------

void CWriteCache::Update(const void *data, size_t n)
{
    // A short write is reported by exception, which CacheKey and CacheKeyWithRivers turn into a
    // false result.
    if (n != 0 && std::fwrite(data, 1, n, file) != n)
        throw std::invalid_argument("");
}

void CCompareCache::Update(const void *data, size_t n)
{
    // fgetc gives EOF, a negative value, at the end of the file. That equals no expected byte, so
    // a file that is too short fails just like one with a different byte.
    const auto *expected = static_cast<const unsigned char *>(data);
    for (size_t k = 0; k < n; ++k)
        if (std::fgetc(file) != int(expected[k]))
            throw std::invalid_argument("");
}

int64_t PvxFileStreamWrite(void *file, void *buffer, int64_t count)
{
    // A negative count would become a huge size_t in the cast below. A short transfer is passed
    // back as the smaller count, not as an error code.
    if (count <= 0)
        return 0;
    return int64_t(std::fwrite(buffer, 1, size_t(count), static_cast<std::FILE *>(file)));
}

int64_t PvxFileStreamRead(void *file, void *buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    return int64_t(std::fread(buffer, 1, size_t(count), static_cast<std::FILE *>(file)));
}

ORVA::CStringW PvxStreamErrorText(const ORVA::stdio_file_ex &file)
{
    ORVA::CStringW text = file.get_raw_error_message();
    text.Trim();
    return text;
}

// --- Replacing a cache file -------------------------------------------------------------------------

CPvxCacheFileWriter::~CPvxCacheFileWriter()
{
    // After a successful Commit the temporary name is already cleared, so this deletes nothing. On
    // every other way out it removes the half-written file.
    Discard();
}

bool CPvxCacheFileWriter::Open()
{
    // Created exclusively in the target's folder, so a name planted there is never taken over.
    if (!m_temporary.temporary_file_name(m_target.c_str(), L"tmp"))
    {
        // No stream was opened here, so the name and the C runtime error are set by hand for
        // ErrorText to report.
        file.set_filename(m_target);
        file.set_crt_error();
        return false;
    }
    return file.open(m_temporary, L"wb", false, 128);
}

bool CPvxCacheFileWriter::Commit()
{
    // ferror remembers a failure of any earlier write, and fflush brings out those still waiting
    // in the buffer. The null test must come first, since neither call may be made without a
    // stream.
    const bool written =
        static_cast<std::FILE *>(file) != nullptr && std::ferror(file) == 0 && std::fflush(file) == 0;
    if (!written)
        file.set_write_error();
    // close stands first in the condition so that it runs even when writing failed.
    if (!file.close() || !written)
        return false;
    // The target is replaced only here, after the data is flushed and the file closed, so a failed
    // save leaves the previous cache file as it was.
    if (!m_temporary.rename_file(m_target, true))
    {
        file.set_crt_error();
        return false;
    }
    // The name now belongs to no temporary file. Forgetting it keeps a later Discard from trying
    // to delete it.
    m_temporary.clear();
    return true;
}

void CPvxCacheFileWriter::Discard()
{
    // The stream is closed before its file is deleted. Both steps test their own state, so calling
    // this twice does no harm.
    if (static_cast<std::FILE *>(file) != nullptr)
        file.close();
    if (!m_temporary.empty())
        m_temporary.delete_file();
    m_temporary.clear();
}

ORVA::CStringW CPvxCacheFileWriter::ErrorText() const
{
    return PvxStreamErrorText(file);
}

bool PvxSaveCacheFile(const ORVA::pathname &path, const std::function<bool(ORVA::stdio_file_ex &)> &writeHead,
                      const std::function<void(SkEngineStreamHandle)> &save)
{
    CPvxCacheFileWriter writer(path);
    bool ok = writer.Open();
    if (ok)
    {
        ok = writeHead(writer.file);
        if (!ok)
            writer.file.set_write_error();
    }
    if (ok)
    {
        const SkEngineStreamHandle stream =
            SkEngineStream_Connect(static_cast<std::FILE *>(writer.file), PvxFileStreamWrite, nullptr);
        // save returns nothing, so a write that fails inside it shows up only through the ferror
        // test in Commit.
        save(stream);
        SkEngineStream_Disconnect(stream);
        ok = writer.Commit();
    }
    if (!ok)
    {
        // The text is fetched before Discard, which closes the file the error belongs to.
        const ORVA::CStringW text = writer.ErrorText();
        writer.Discard();
        PvxSysLog(ORVA::syslog_warning, L"Save %s failed: %s\n", path.c_str(), text.GetString());
        return false;
    }
    PvxSysLog(ORVA::syslog_info, L"Save %s\n", path.c_str());
    return true;
}

// --- Terrain-cache key --------------------------------------------------------------------------------

namespace
{
template <class T> void Put(CCacheUpdater &updater, T value)
{
    // The value goes in as its raw bytes, so the type T fixes how many bytes the key gets. Callers
    // name it explicitly to keep that width from changing with the argument.
    updater.Update(&value, sizeof value);
}

void PutPoint(CCacheUpdater &updater, double x, double y)
{
    const double values[2] = {x, y};
    updater.Update(values, sizeof values);
}
} // namespace

// The key is a plain byte sequence with the sink deciding its use: CWriteCache stores it,
// CCompareCache checks it against a stored one. Changing the order, type or number of the values
// makes existing keys stop matching.
bool CPvxSimulation::CacheKey(CCacheUpdater &updater)
{
    try
    {
        Put<int32_t>(updater, 15);
        Put<int32_t>(updater, projection->Kind() == 1 ? 1 : 0);
        const ORVA::latlon origin = projection->Origin();
        PutPoint(updater, origin.latitude, origin.longitude);
        PutPoint(updater, terrainResolX, terrainResolY);
        Put<uint8_t>(updater, truncateByDrainGlev ? 1 : 0);
        Put<int32_t>(updater, maxCatchmentSize);
        for (const IPvxPrecipHandler *handler : precipHandlers)
            handler->WriteKey(updater);
        for (const CPvxPlanePolygon &polygon : analysisPolygons)
            for (const PvxPlanePoint &point : polygon.points)
                PutPoint(updater, point.x, point.y);
        for (const int layer : {int(pvx_layer::terrain), int(pvx_layer::landuse)})
            for (const CPvxFloatGridPtr &grid : terrainLayers[size_t(layer)])
                grid->WriteCacheKey(updater);
        PutPoint(updater, cellSizeX, cellSizeY);
        for (const ORVA::latlon_line_t &line : drains.drainLines)
            for (const ORVA::latlon &point : line)
            {
                // Drain points enter the key as plane coordinates, so a different projection
                // changes these bytes too.
                const PvxPlanePoint p = projection->ToPlane(point);
                PutPoint(updater, p.x, p.y);
            }
    }
    catch (const std::invalid_argument &)
    {
        // Covers both a failed write and a mismatch; the caller cannot tell them apart. Other
        // exceptions pass through.
        return false;
    }
    return true;
}

bool CPvxSimulation::CacheKeyWithRivers(CCacheUpdater &updater)
{
    // The rivers' drains follow the bytes of the plain key, so a sink that has already failed is
    // not used further.
    if (!CacheKey(updater))
        return false;
    try
    {
        for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
            river->AddDrainsToDigest(updater);
    }
    catch (const std::invalid_argument &)
    {
        return false;
    }
    return true;
}

// --- River state files ------------------------------------------------------------------------------------

namespace
{
constexpr size_t kStateHeaderSize = kPvxRiverStateHeaderSize;

ORVA::pathname RiverStatePath(const CPvxSimulation &context, const CPvxBaseSimRiver &river)
{
    ORVA::CStringW name;
    // A river id of 7 gives river7.xzvenv; a river without a condition gets -1.
    name.Format(L"river%d.xzvenv", river.condition != nullptr ? river.condition->m_riverId.value : -1);
    ORVA::pathname path = context.terrainCacheFolder;
    path += name;
    return path;
}

} // namespace

// Layout: bytes 0-3 the letters ZENV, 4-7 the number 3, 8-15 the count of digested bytes, 16-31
// the MD5. If AddToDigest returns 100, the stored count is 104, as the float parameter adds 4.
// Saving and loading both build the header here, so a change in the digested input makes old files
// fail to match.
void PvxRiverStateHeader(const CPvxSimulation &context, CPvxBaseSimRiver &river, uint8_t header[32])
{
    ORVA::MD5_CTX md5;
    ORVA::MD5Init(&md5);
    const size_t digested = river.AddToDigest(md5);
    const float parameter = context.riverCrossSectionParam;
    ORVA::MD5Update(&md5, &parameter, sizeof parameter);
    std::memcpy(header, "ZENV", 4);
    pvx_bytes::PutI32(header + 4, 3);
    pvx_bytes::PutI64(header + 8, int64_t(digested + sizeof parameter));
    ORVA::MD5Final(header + 16, &md5);
}

namespace
{

// The comparing stream: data blocks only have to be there, tags have to match.
struct CompareState
{
    std::FILE *file;
    bool ok;
};

// The buffer is ignored, because the stored state may well differ from the river's present one;
// only its length is checked.
int64_t CompareSkip(void *user, void *, int64_t count)
{
    auto &state = *static_cast<CompareState *>(user);
    // Once one block has failed, all later ones fail too, since the file position no longer means
    // anything.
    if (!state.ok)
        return -1;
    char scratch[4096];
    for (int64_t left = count; left > 0;)
    {
        // The bytes are read rather than sought over, because fseek can move past the end of a
        // file without an error. A count of 10000 is read as 4096, 4096 and 1808.
        const size_t part = size_t(std::min<int64_t>(left, int64_t(sizeof scratch)));
        if (std::fread(scratch, 1, part, state.file) != part)
        {
            state.ok = false;
            return -1;
        }
        left -= int64_t(part);
    }
    return count;
}

int64_t CompareTag(void *user, void *buffer, int64_t count)
{
    auto &state = *static_cast<CompareState *>(user);
    const auto *expected = static_cast<const unsigned char *>(buffer);
    // Starting from state.ok keeps an earlier failure in place and leaves the file unread after
    // it.
    bool same = state.ok;
    for (int64_t k = 0; same && k < count; ++k)
        same = std::fgetc(state.file) == int(expected[k]);
    state.ok = same;
    return same ? count : -1;
}

bool HeaderMatches(std::FILE *file, const uint8_t header[kStateHeaderSize])
{
    uint8_t stored[kStateHeaderSize];
    return std::fread(stored, 1, sizeof stored, file) == sizeof stored &&
           std::memcmp(stored, header, sizeof stored) == 0;
}
} // namespace

bool CPvxSimulation::LoadRiverStates()
{
    // A run that produces the initial states does not read them. Past this point a river whose
    // file is absent or does not match is only logged and keeps its present state, so the result
    // is true either way.
    if (initialStateRun || !watershedDelineation)
        return true;
    for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
    {
        if (river->engineRiver == nullptr)
            continue;
        const ORVA::pathname path = RiverStatePath(*this, *river);
        ORVA::stdio_file_ex file;
        if (!file.open(path, L"rb", false, 128))
        {
            PvxSysLog(ORVA::syslog_warning, L"Load %s failed: %s\n", path.c_str(),
                      PvxStreamErrorText(file).GetString());
            continue;
        }
        uint8_t header[kStateHeaderSize];
        PvxRiverStateHeader(*this, *river, header);
        // The river's own state writer drives the comparison: every tag it writes now must stand at
        // the same place in the file, every data block must be there, and nothing may follow.
        CompareState state{file, HeaderMatches(file, header)};
        if (state.ok)
        {
            const SkEngineStreamHandle compare = SkEngineStream_Connect(&state, CompareSkip, CompareTag);
            // The file is open for reading only: SkRiver_SaveVar produces the sequence of blocks,
            // and the two callbacks consume the file in step with it.
            SkRiver_SaveVar(river->engineRiver, compare);
            SkEngineStream_Disconnect(compare);
        }
        bool loaded = false;
        if (state.ok && std::fgetc(file) == EOF)
        {
            // The comparison has used up the file. rewind also clears the end-of-file mark, and
            // reading the header again leaves the position at the first byte of the state.
            std::rewind(file);
            if (HeaderMatches(file, header))
            {
                const SkEngineStreamHandle read =
                    SkEngineStream_Connect(static_cast<std::FILE *>(file), PvxFileStreamRead, nullptr);
                // The engine's river is loaded only after the whole file has been checked, so a
                // mismatch cannot leave it half overwritten.
                SkRiver_LoadVar(river->engineRiver, read);
                SkEngineStream_Disconnect(read);
                loaded = true;
            }
        }
        if (loaded)
            PvxSysLog(ORVA::syslog_info, L"Load %s\n", path.c_str());
        else
            PvxSysLog(ORVA::syslog_warning, L"Load %s failed: attributes changed\n", path.c_str());
        file.close();
    }
    return true;
}

bool CPvxSimulation::SaveRiverStates()
{
    // The counterpart of the test in LoadRiverStates: only an initial-state run writes these
    // files, and other runs report success without touching them.
    if (!initialStateRun)
        return true;
    for (const std::unique_ptr<CPvxBaseSimRiver> &river : rivers)
    {
        if (river->engineRiver == nullptr)
            continue;
        const ORVA::pathname path = RiverStatePath(*this, *river);
        const bool saved = PvxSaveCacheFile(
            path,
            [&](ORVA::stdio_file_ex &file)
            {
                uint8_t header[kStateHeaderSize];
                PvxRiverStateHeader(*this, *river, header);
                return file.write(header, 1, sizeof header);
            },
            [&](SkEngineStreamHandle stream) { SkRiver_SaveVar(river->engineRiver, stream); });
        // The first failure ends the saving: files already written stay, and the remaining rivers
        // are not tried.
        if (!saved)
            return false;
    }
    return true;
}
