// The simulation log file set: its files, headers, records and index.
#include <pvx/pvx_bytes.h>
#include <pvx/pvx_error_text.h>
#include <pvx/qrvs_log.h>

#include <orva/syslog.h>
#include <orva/systime.h>

#include <platform/c_stream.h>
#include <platform/file_lock.h>
#include <platform/last_error.h>
#include <platform/os_path.h>
#include <platform/win32_codes.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using namespace pvx_bytes;

namespace
{
constexpr uint8_t kIndexMagic[4] = {'Q', 'r', 'v', 'I'};
constexpr uint8_t kDataMagic[4] = {'Q', 'r', 'v', 'D'};
constexpr uint8_t kExtensionMagic[4] = {'Q', 'r', 'v', 'E'};
// Ten attempts have nine pauses between them, so an open gives up after roughly 0.9 seconds of
// waiting.
constexpr int kOpenRetries = 10;
constexpr auto kOpenRetryDelay = std::chrono::milliseconds(100);

// The run time reports a file that another process holds open against sharing by the system's
// own code beside errno; the open is worth retrying then. Linux opens never report one.
bool SharingViolation()
{
    const uint32_t code = platform::get_crt_dos_error();
    return code == platform::ERROR_SHARING_VIOLATION || code == platform::ERROR_LOCK_VIOLATION;
}

// Opens with retries while another process holds the file against sharing.
template <class OpenOnce> bool OpenWithRetries(const ORVA::pathname &path, int &error, OpenOnce open_once)
{
    for (int attempt = 0;; ++attempt)
    {
        if (open_once())
            return true;
        // Taken at once, before the sharing test, the sleep or the logging can change errno.
        error = errno;
        if (attempt + 1 >= kOpenRetries || !SharingViolation())
            break;
        std::this_thread::sleep_for(kOpenRetryDelay);
    }
    ORVA::ORVASysLog(ORVA::syslog_error, L"Open %s failed: %S\n", path.c_str(),
                     PvxCrtErrorText(error).c_str());
    return false;
}

// All three files begin with the same 16 bytes: magic at 0, version at 4, creation time at 8. The
// data header goes on from there.
void PutHeader(uint8_t *p, const uint8_t (&magic)[4], int64_t creation_time)
{
    std::memcpy(p, magic, 4);
    PutU32(p + 4, kQrvsLogVersion);
    PutI64(p + 8, creation_time);
}

bool HeaderMatches(const uint8_t *p, const uint8_t (&magic)[4])
{
    // Versions from kQrvsLogVersionMin up to the current one are accepted, so a layout change must
    // stay readable for that whole range or raise the minimum.
    const uint32_t version = GetU32(p + 4);
    return std::memcmp(p, magic, 4) == 0 && version >= kQrvsLogVersionMin && version <= kQrvsLogVersion;
}

// Deletes one file; a file already gone counts as deleted. A failure is logged as a warning.
bool DeleteFile(const ORVA::pathname &path)
{
    std::string os_name;
    if (!platform::to_os_name(path.c_str(), os_name))
        return false;
    // ENOENT counts as success because Create clears away old files without knowing whether there
    // are any.
    if (::unlink(os_name.c_str()) == 0 || errno == ENOENT)
        return true;
    PvxLogDeleteFailed(path, platform::win32_error_from_errno(errno));
    return false;
}
} // namespace

// --- Layouts -------------------------------------------------------------------------------

void QrvsRecordHeader::Encode(uint8_t (&b)[kQrvsRecordHeaderSize]) const
{
    PutI64(b + 0, time);
    PutI64(b + 8, elapsed);
    PutF32(b + 16, timeStep);
    // The order of this list is the file layout, and Decode has to list the same fields in the
    // same order. A new count belongs at the end, or the offsets of the existing ones move.
    const uint32_t counts[] = {blocks,          riverBlocks,     points,      lines,           channels,
                               planeRiverUnits, drainRiverUnits, extraValues, detentionBasins, riverDams,
                               movableWeirs,    frameKind,       breaches,    pumpStations,    riverDams2,
                               paddyCanals,     paddyDams};
    // 17 counts of 4 bytes after the first 20 make 88 bytes. The check fails the build if a count
    // is added here without changing the header size.
    static_assert(20 + sizeof counts == kQrvsRecordHeaderSize);
    for (size_t i = 0; i < std::size(counts); ++i)
        PutU32(b + 20 + 4 * i, counts[i]);
}

// The inverse of Encode. Counts that an older file did not store arrive as zero, because
// ReadRecordHeader clears the tail of the buffer.
QrvsRecordHeader QrvsRecordHeader::Decode(const uint8_t (&b)[kQrvsRecordHeaderSize])
{
    QrvsRecordHeader h;
    h.time = GetI64(b + 0);
    h.elapsed = GetI64(b + 8);
    h.timeStep = GetF32(b + 16);
    uint32_t *counts[] = {&h.blocks,          &h.riverBlocks,     &h.points,          &h.lines,
                          &h.channels,        &h.planeRiverUnits, &h.drainRiverUnits, &h.extraValues,
                          &h.detentionBasins, &h.riverDams,       &h.movableWeirs,    &h.frameKind,
                          &h.breaches,        &h.pumpStations,    &h.riverDams2,      &h.paddyCanals,
                          &h.paddyDams};
    for (size_t i = 0; i < std::size(counts); ++i)
        *counts[i] = GetU32(b + 20 + 4 * i);
    return h;
}

// Fields are placed by explicit offset because some are unaligned, such as the 8-byte start time
// at 20, and a plain struct copy would bring in padding.
void QrvsRunDescription::Encode(uint8_t (&b)[kQrvsRunDescriptionSize]) const
{
    PutF32(b + 0, meshSize);
    PutF32(b + 4, terrainResolX);
    PutF32(b + 8, terrainResolY);
    PutI32(b + 12, logInterval);
    PutU32(b + 16, calcTime);
    PutI64(b + 20, startTime);
    PutF64(b + 28, originLatitude);
    PutF64(b + 36, originLongitude);
    PutU16(b + 44, flags);
    b[46] = utmZone;
    // The spare byte is set so that no uninitialised value reaches the file.
    b[47] = 0;
}

// Takes a plain pointer because the description is also read from inside the data header, at
// offset 28.
QrvsRunDescription QrvsRunDescription::Decode(const uint8_t *b)
{
    QrvsRunDescription d;
    d.meshSize = GetF32(b + 0);
    d.terrainResolX = GetF32(b + 4);
    d.terrainResolY = GetF32(b + 8);
    d.logInterval = GetI32(b + 12);
    d.calcTime = GetU32(b + 16);
    d.startTime = GetI64(b + 20);
    d.originLatitude = GetF64(b + 28);
    d.originLongitude = GetF64(b + 36);
    d.flags = GetU16(b + 44);
    d.utmZone = b[46];
    return d;
}

// Decodes only. The magic, version and tile size are checked in CQrvsLogReader::ReadHeaders.
QrvsDataHeader QrvsDataHeader::Decode(const uint8_t (&b)[kQrvsDataHeaderSize])
{
    QrvsDataHeader h;
    h.version = GetU32(b + 4);
    h.creationTime = GetI64(b + 8);
    h.tileWidth = GetU32(b + 16);
    h.tileHeight = GetU32(b + 20);
    h.recordHeaderSize = GetU32(b + 24);
    h.run = QrvsRunDescription::Decode(b + 28);
    return h;
}

// --- CQrvsLogFile --------------------------------------------------------------------------

bool CQrvsLogFile::close()
{
    // A position of -1 means unknown. State is reset before the stream closes, so the object can
    // be opened again whatever the close returns.
    m_position = -1;
    m_flags = 0;
    return ORVA::stdio_file::close();
}

bool CQrvsLogFile::OpenRead(const ORVA::pathname &path, int &error)
{
    const bool opened = OpenWithRetries(path, error, [&] { return open(path, L"rb", O_RDONLY, 0, 0); });
    // The position is tracked here, not asked from the stream, which lets SetPos skip seeks that
    // would change nothing.
    m_position = opened ? 0 : -1;
    return opened;
}

bool CQrvsLogFile::CreateNew(const ORVA::pathname &path, int &error)
{
    // O_EXCL makes the open fail with EEXIST if the file is there. Create depends on this to leave
    // alone a set that another writer is using.
    const bool opened = OpenWithRetries(
        path, error, [&] { return open(path, L"wb", O_WRONLY | O_CREAT | O_EXCL | O_TRUNC, 0666, 0); });
    m_position = opened ? 0 : -1;
    return opened;
}

// Records a failed operation. kError stays set until close, and the unknown position makes the
// next SetPos do a real seek, since no valid offset equals -1.
void CQrvsLogFile::Failed(const wchar_t *operation, int error)
{
    m_flags |= kError;
    m_position = -1;
    ORVA::ORVASysLog(ORVA::syslog_error, L"pluvix log file: %s error: %S\n", operation,
                     PvxCrtErrorText(error).c_str());
}

// True only if all the bytes arrived; a length of zero succeeds on an open file. An end of file
// sets kShort and is not logged, whereas a stream error goes through Failed.
bool CQrvsLogFile::Read(void *buffer, size_t length)
{
    if (m_stream == nullptr)
    {
        Failed(L"read", EBADF);
        return false;
    }
    const size_t n = length == 0 ? 0 : std::fread(buffer, 1, length, m_stream);
    // Bytes of a partial read count too, since the stream has moved past them. An unknown position
    // stays unknown.
    if (m_position >= 0)
        m_position += static_cast<int64_t>(n);
    if (n == length)
        return true;
    if (std::ferror(m_stream))
        Failed(L"read", errno);
    else
    {
        m_flags |= kShort;
        // Clears the end-of-file state, so a later read can pick up data appended in the meantime.
        std::clearerr(m_stream);
    }
    return false;
}

// Success means that the stream took the bytes, possibly only into its buffer. A disk error may
// show up as late as Flush.
bool CQrvsLogFile::Write(const void *buffer, size_t length)
{
    if (m_stream == nullptr)
    {
        Failed(L"write", EBADF);
        return false;
    }
    const size_t n = length == 0 ? 0 : std::fwrite(buffer, 1, length, m_stream);
    if (m_position >= 0)
        m_position += static_cast<int64_t>(n);
    if (n == length)
        return true;
    if (std::ferror(m_stream))
        Failed(L"write", errno);
    else
    {
        m_flags |= kShort;
        std::clearerr(m_stream);
    }
    return false;
}

// Seeks only if the offset differs from the tracked position, which spares the stream's read
// buffer during sequential access. It clears kShort in every case but leaves kError set.
bool CQrvsLogFile::SetPos(int64_t offset)
{
    bool moved = true;
    if (m_stream == nullptr || offset < 0)
    {
        Failed(L"setpos", m_stream == nullptr ? EBADF : EINVAL);
        moved = false;
    }
    else if (offset != m_position)
    {
        if (::fseeko64(m_stream, offset, SEEK_SET) == 0)
            m_position = offset;
        else
        {
            Failed(L"setpos", errno);
            moved = false;
        }
    }
    m_flags &= ~kShort;
    return moved;
}

bool CQrvsLogFile::Flush()
{
    if (m_stream != nullptr && std::fflush(m_stream) == 0)
        return true;
    // Logged here and not through Failed, so the tracked position survives a failed flush.
    const int error = m_stream == nullptr ? EBADF : errno;
    m_flags |= kError;
    ORVA::ORVASysLog(ORVA::syslog_error, L"pluvix log file: %s error: %S\n", L"flush",
                     PvxCrtErrorText(error).c_str());
    return false;
}

// --- CQrvsLogFileSet -----------------------------------------------------------------------

CQrvsLogFileSet::~CQrvsLogFileSet()
{
    Close();
}

// The table order follows FileIndex: index, data, extension. A display set has no extension file,
// and its null suffix tells the callers to skip that entry.
const wchar_t *CQrvsLogFileSet::Suffix(FileIndex file, bool display)
{
    static const wchar_t *const kMain[3] = {L".zvqidx", L".zvqdat", L".zvqext"};
    static const wchar_t *const kDisplay[3] = {L".zvbidx", L".zvbdat", nullptr};
    return (display ? kDisplay : kMain)[file];
}

// Creates the files in index order and stops at the first failure. Files opened up to then stay
// open until Close, which the destructor also calls.
bool CQrvsLogFileSet::CreateFiles(const ORVA::pathname &base, bool display, int &error)
{
    Close();
    for (int i = 0; i < 3; ++i)
    {
        const wchar_t *suffix = Suffix(static_cast<FileIndex>(i), display);
        if (suffix == nullptr)
            continue;
        m_paths[i] = base + suffix;
        if (!m_files[i].CreateNew(m_paths[i], error))
            return false;
        if (i == kDataFile)
        {
            // Held until Close: another writer's Create sees the set in use and leaves it alone.
            const int lock = platform::lock_exclusive_nowait(platform::stream_descriptor(m_files[i]));
            // The lock sits on the open descriptor and does not wait. Create probes it through
            // is_locked_elsewhere before it deletes an old set.
            if (lock != 0)
            {
                error = lock;
                ORVA::ORVASysLog(ORVA::syslog_error, L"Open %s failed: %S\n", m_paths[i].c_str(),
                                 PvxCrtErrorText(lock).c_str());
                return false;
            }
        }
    }
    return true;
}

bool CQrvsLogFileSet::Close()
{
    // The files go while the data file's lock is still held, so no other writer can create a set
    // of the same name in between and lose it here.
    if (m_removeOnClose)
        for (const ORVA::pathname &path : m_paths)
            if (!path.empty())
                DeleteFile(path);
    // Every open file is closed even after one fails, and the result reports whether all closes
    // succeeded.
    bool clean = true;
    for (CQrvsLogFile &file : m_files)
        if (file.IsOpen() && !file.close())
            clean = false;
    for (ORVA::pathname &path : m_paths)
        path = ORVA::pathname();
    // The removal request holds for one set only; the next set created with this object is kept
    // unless it is asked for again.
    m_removeOnClose = false;
    return clean;
}

// --- CQrvsLogWriter ------------------------------------------------------------------------

CQrvsLogWriter::~CQrvsLogWriter()
{
    // The data stream must be gone before its buffer is.
    Close();
}

// Replaces any old set of this name with new files that hold just their headers. The steps depend
// on their order: test for a writer, delete, create and lock, install the buffer, then write.
bool CQrvsLogWriter::Create(const ORVA::pathname &base, const uint8_t (&description)[kQrvsRunDescriptionSize],
                            bool display, int &error)
{
    Close();
    error = 0;

    // The old set goes first, unless a writer still has it open: its files then stay, and the
    // exclusive creation below fails with EEXIST.
    std::string data_name;
    // The lock on the data file stands for the whole set, so this one test decides for all of its
    // files.
    const bool in_use = platform::to_os_name((base + Suffix(kDataFile, display)).c_str(), data_name) &&
                        platform::is_locked_elsewhere(data_name);
    for (int i = 0; i < 3; ++i)
    {
        const wchar_t *suffix = Suffix(static_cast<FileIndex>(i), display);
        if (suffix == nullptr)
            continue;
        // Nothing is deleted here; the warning explains the creation failure that follows.
        if (in_use)
            PvxLogDeleteFailed(base + suffix, platform::ERROR_SHARING_VIOLATION);
        else
            DeleteFile(base + suffix);
    }

    if (!CreateFiles(base, display, error))
        return false;

    // Allocated once and reused by later sets.
    if (!m_buffer)
        m_buffer.reset(new char[kQrvsDataBufferSize]);
    // setvbuf has to come before any other operation on the stream, and the buffer must stay alive
    // until the stream is closed.
    std::setvbuf(m_files[kDataFile], m_buffer.get(), _IOFBF, kQrvsDataBufferSize);

    // One time stamp goes into every header, and the reader compares them to tell whether the
    // files belong together.
    m_creationTime = ORVA::systime::current_time().value();
    uint8_t data[kQrvsDataHeaderSize];
    PutHeader(data, kDataMagic, m_creationTime);
    PutU32(data + 16, kQrvsTileSize);
    PutU32(data + 20, kQrvsTileSize);
    PutU32(data + 24, kQrvsRecordHeaderSize);
    std::memcpy(data + 28, description, kQrvsRunDescriptionSize);
    uint8_t index[kQrvsIndexHeaderSize];
    PutHeader(index, kIndexMagic, m_creationTime);
    uint8_t extension[kQrvsExtensionHeaderSize];
    PutHeader(extension, kExtensionMagic, m_creationTime);

    bool ok = m_files[kDataFile].Write(data, sizeof data) && m_files[kIndexFile].Write(index, sizeof index);
    if (ok && !display)
        ok = m_files[kExtensionFile].Write(extension, sizeof extension);
    // Flushed at once, so a reader can open the set before the first record is complete.
    ok = ok && m_files[kDataFile].Flush() && m_files[kIndexFile].Flush();
    if (ok && !display)
        ok = m_files[kExtensionFile].Flush();
    if (!ok)
        error = errno != 0 ? errno : EIO;
    return ok;
}

bool CQrvsLogWriter::WriteData(const void *buffer, size_t length)
{
    return m_files[kDataFile].Write(buffer, length);
}

bool CQrvsLogWriter::WriteExtension(const void *buffer, size_t length)
{
    return m_files[kExtensionFile].Write(buffer, length);
}

// Notes where the record starts. The sequence for a record is BeginRecord, WriteRecordHeader, the
// body through WriteData, then EndRecord. It fails if an earlier write error left the position
// unknown.
bool CQrvsLogWriter::BeginRecord()
{
    m_recordOffset = m_files[kDataFile].Position();
    return m_recordOffset >= 0;
}

bool CQrvsLogWriter::WriteRecordHeader(const QrvsRecordHeader &header)
{
    uint8_t bytes[kQrvsRecordHeaderSize];
    header.Encode(bytes);
    return WriteData(bytes, sizeof bytes);
}

bool CQrvsLogWriter::EndRecord()
{
    // Refuses a call without a successful BeginRecord. The offset is reset below, so one begin
    // yields at most one index entry.
    if (m_recordOffset < 0)
        return false;
    uint8_t entry[8];
    PutI64(entry, m_recordOffset);
    m_recordOffset = -1;
    // The record's bytes reach the data file before its index entry, and the entry reaches the
    // index file before the next record begins: a killed run loses at most the record in hand.
    return m_files[kDataFile].Flush() && m_files[kIndexFile].Write(entry, sizeof entry) &&
           m_files[kIndexFile].Flush();
}

// --- CQrvsLogReader ------------------------------------------------------------------------

CQrvsLogReader::~CQrvsLogReader() = default;

// Opens a main set, never a display set. The extension file is opened only on request. A header
// that does not fit returns false without setting error, unlike a failed open.
bool CQrvsLogReader::Open(const ORVA::pathname &base, bool withExtension, int &error)
{
    Close();
    // SeekRecord trusts m_currentRecord as its cache key, so a value left from the previous set
    // would give a wrong offset.
    m_currentRecord = -1;
    m_recordOffset = 0;
    m_recordCount = 0;
    std::memset(m_dataHeader, 0, sizeof m_dataHeader);
    error = 0;

    for (int i = 0; i < 3; ++i)
    {
        if (i == kExtensionFile && !withExtension)
            continue;
        m_paths[i] = base + Suffix(static_cast<FileIndex>(i), false);
        if (!m_files[i].OpenRead(m_paths[i], error))
            return false;
    }
    if (!ReadHeaders(withExtension))
    {
        // With no records, a later SeekRecord refuses every number.
        m_recordCount = 0;
        return false;
    }
    return true;
}

bool CQrvsLogReader::ReadHeaders(bool withExtension)
{
    const int64_t size = m_files[kIndexFile].file_length();
    if (size < static_cast<int64_t>(kQrvsIndexHeaderSize))
        return false;
    // An index entry is 8 bytes and the division drops an incomplete last one: 20 bytes after the
    // header give 2 records. The count is a snapshot and does not follow a file that is still
    // growing.
    m_recordCount = (size - kQrvsIndexHeaderSize) / 8;

    uint8_t index[kQrvsIndexHeaderSize];
    uint8_t extension[kQrvsExtensionHeaderSize];
    if (!m_files[kDataFile].Read(m_dataHeader, sizeof m_dataHeader) ||
        !m_files[kIndexFile].Read(index, sizeof index))
        return false;
    if (withExtension && !m_files[kExtensionFile].Read(extension, sizeof extension))
        return false;

    // The declared record header may be longer than the one known here, up to
    // kQrvsRecordHeaderSizeMax; ReadRecordHeader copes with the difference.
    if (!HeaderMatches(m_dataHeader, kDataMagic) || GetU32(m_dataHeader + 16) != kQrvsTileSize ||
        GetU32(m_dataHeader + 20) != kQrvsTileSize || GetU32(m_dataHeader + 24) > kQrvsRecordHeaderSizeMax ||
        !HeaderMatches(index, kIndexMagic))
        return false;
    // Equal creation times show that the files come from the same run; a mixed set is refused.
    const int64_t creation = GetI64(m_dataHeader + 8);
    if (GetI64(index + 8) != creation)
        return false;
    if (withExtension && (!HeaderMatches(extension, kExtensionMagic) || GetI64(extension + 8) != creation))
        return false;
    return true;
}

int64_t CQrvsLogReader::PlannedRecordCount() const
{
    const QrvsRunDescription run = QrvsRunDescription::Decode(m_dataHeader + 28);
    if (run.calcTime == 0 || run.logInterval <= 0)
        return -1;
    // The number of intervals rounded up, plus one. A calcTime of 100 with an interval of 30 gives
    // 129 / 30 = 4, so 5 records. The sum is done in 64 bits because calcTime may use the full
    // uint32 range.
    return (int64_t(run.calcTime) + run.logInterval - 1) / run.logInterval + 1;
}

bool CQrvsLogReader::IsCutShort()
{
    // With no index entry, any data after the header belongs to a record that was begun but not
    // completed.
    if (m_recordCount == 0)
        return m_files[kDataFile].file_length() > int64_t(kQrvsDataHeaderSize);
    const int64_t planned = PlannedRecordCount();
    // A planned count of -1 means that the header does not tell, and the set is then not reported
    // as cut short.
    return planned > 0 && m_recordCount < planned;
}

// Looks up the record's offset in the index and moves the data file there. Records are numbered
// from 0.
bool CQrvsLogReader::SeekRecord(int64_t n)
{
    if (n < 0 || n >= m_recordCount)
        return false;
    if (n != m_currentRecord)
    {
        uint8_t entry[8];
        if (!m_files[kIndexFile].SetPos(kQrvsIndexHeaderSize + 8 * n) ||
            !m_files[kIndexFile].Read(entry, sizeof entry))
            return false;
        // Offset and number are updated together, and only after a full read, so a failed lookup
        // leaves the previous pair valid.
        m_recordOffset = GetI64(entry);
        m_currentRecord = n;
    }
    // Done for the current record too, so a repeated call goes back to the start of its header.
    return m_files[kDataFile].SetPos(m_recordOffset);
}

// Bridges different header sizes. With 88 bytes known here, a file declaring 80 has 80 read and
// the last two counts, paddyCanals and paddyDams, set to zero. A file declaring 96 has 88 read and
// 8 skipped.
bool CQrvsLogReader::ReadRecordHeader(uint8_t (&header)[kQrvsRecordHeaderSize])
{
    const uint32_t declared = GetU32(m_dataHeader + 24);
    const uint32_t kept = declared < kQrvsRecordHeaderSize ? declared : kQrvsRecordHeaderSize;
    std::memset(header + kept, 0, kQrvsRecordHeaderSize - kept);
    CQrvsLogFile &data = m_files[kDataFile];
    if (!data.Read(header, kept))
        return false;
    if (declared == kept)
        return true;
    // The body starts where the writer put it, after the whole declared header.
    const int64_t position = data.Position();
    // Without this skip, the first ReadData would return the rest of the header as body data.
    return position >= 0 && data.SetPos(position + (declared - kept));
}

bool CQrvsLogReader::ReadRecordHeader(QrvsRecordHeader &header)
{
    uint8_t bytes[kQrvsRecordHeaderSize];
    if (!ReadRecordHeader(bytes))
        return false;
    // The caller's header is assigned only after a complete read.
    header = QrvsRecordHeader::Decode(bytes);
    return true;
}

bool CQrvsLogReader::ReadData(void *buffer, size_t length)
{
    // Continues from the current position, so the body follows directly after ReadRecordHeader.
    return m_files[kDataFile].Read(buffer, length);
}

bool CQrvsLogReader::ReadExtension(void *buffer, size_t length)
{
    // SeekRecord moves only the data file, so these reads run on from the previous extension read,
    // starting just after the extension header. Open must have been called with withExtension.
    return m_files[kExtensionFile].Read(buffer, length);
}
