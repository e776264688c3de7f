// The byte sinks of cache keys that work on a file (a writer and a comparer), the engine-stream
// adapters over a C stream, and the replacement of a cache file through a temporary file beside
// it, so that a second run sharing the folder, or a crash, never finds half a file under the
// final name.
#pragma once

#include <pvx/grid_file.h>

#include <orva/pathname.h>
#include <orva/stdio_file_ex.h>

#include <SkEngine.h>

#include <cstddef>
#include <cstdint>
#include <functional>

// A key sink on an open C stream.
class CCacheStream : public CCacheUpdater
{
public:
    explicit CCacheStream(ORVA::stdio_file_ex &file) : file(file) {}

    ORVA::stdio_file_ex &file;
};

// Writes the bytes; a short write throws std::invalid_argument with an empty message.
class CWriteCache : public CCacheStream
{
public:
    using CCacheStream::CCacheStream;
    void Update(const void *data, size_t n) override;
};

// Reads as many bytes and compares them; the first difference, the end of the file included,
// throws std::invalid_argument with an empty message.
class CCompareCache : public CCacheStream
{
public:
    using CCacheStream::CCacheStream;
    void Update(const void *data, size_t n) override;
};

// Engine-stream callbacks whose user data is a std::FILE: the bytes moved, -1 when none could be.
int64_t PvxFileStreamWrite(void *file, void *buffer, int64_t count);
int64_t PvxFileStreamRead(void *file, void *buffer, int64_t count);

// A cache file being written: a new temporary file beside the target, renamed over the target by
// Commit; whatever was not committed is deleted with the object, and the target stays as it was.
class CPvxCacheFileWriter
{
public:
    explicit CPvxCacheFileWriter(const ORVA::pathname &target) : m_target(target) {}
    ~CPvxCacheFileWriter();
    CPvxCacheFileWriter(const CPvxCacheFileWriter &) = delete;
    CPvxCacheFileWriter &operator=(const CPvxCacheFileWriter &) = delete;

    // Creates and opens the temporary file; false with the reason in the file's error text.
    bool Open();
    // Closes the file and renames it over the target; false with the reason in the error text.
    bool Commit();
    // Closes and deletes the temporary file.
    void Discard();
    // The file's error text without surrounding white space (the path is logged beside it).
    ORVA::CStringW ErrorText() const;

    ORVA::stdio_file_ex file;

private:
    ORVA::pathname m_target;
    ORVA::pathname m_temporary;
};

// Writes a cache file through a CPvxCacheFileWriter: the head (false: it could not be written),
// then the engine's bytes through a write stream; the file replaces the target only when complete.
// Logs "Save %s" or "Save %s failed: %s" (the temporary file deleted); false on failure.
bool PvxSaveCacheFile(const ORVA::pathname &path, const std::function<bool(ORVA::stdio_file_ex &)> &writeHead,
                      const std::function<void(SkEngineStreamHandle)> &save);

class CPvxBaseSimRiver;
class CPvxSimulation;

// The head of a river state file: "ZENV", version 3, the key length and the MD5 of the river's
// geometry followed by the run's cross-section parameter, as this run builds the river.
inline constexpr size_t kPvxRiverStateHeaderSize = 32;
void PvxRiverStateHeader(const CPvxSimulation &context, CPvxBaseSimRiver &river, uint8_t header[32]);

// The trimmed error text of a stream.
ORVA::CStringW PvxStreamErrorText(const ORVA::stdio_file_ex &file);
