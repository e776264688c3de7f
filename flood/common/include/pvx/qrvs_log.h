// The simulation log file set: the files a calculation writes its results to and every flood
// program reads them from.
//
// A main set is three binary files sharing a base path: the index ".zvqidx" (the data offset of
// every record), the data ".zvqdat" (one record per log interval) and the extension ".zvqext"
// (static sections written once before the time loop). The display set of a live view has the
// index ".zvbidx" and the data ".zvbdat" only. Every integer is little-endian and every header
// carries the same creation time, milliseconds on the kernel's clock (since the start of Julian
// day 0, UTC).
//
// Index: "QrvI", version, creation time (16 bytes), then one int64 offset per record; the record
// count is (size - 16) / 8. Data: "QrvD", version, creation time, tile width 30, tile height 30,
// record header size 88, then the 48-byte run description (76 bytes), then the records, each an
// 88-byte header and its body. Extension: "QrvE", version, creation time (16 bytes), then
// sections {int32 type, uint32 length, body}, ended once by a section of type 0 and length 0.
//
// One writer and any number of readers may have a set open at the same time in different
// processes. The writer holds an advisory exclusive lock on its data file while the set is open,
// so another writer cannot replace a set that is being written; readers take no lock. A record
// reaches the data file before its index entry is written, so a reader sees every record that its
// index lists, whole. Failures are logged once, through the kernel's process log, at the call
// that failed; they are sticky in the file's flags. One object is used by one thread at a time.
#pragma once

#include <orva/pathname.h>
#include <orva/stdio_file.h>

#include <cstddef>
#include <cstdint>
#include <memory>

inline constexpr uint32_t kQrvsLogVersion = 0x01000006;    // written
inline constexpr uint32_t kQrvsLogVersionMin = 0x01000001; // oldest read
inline constexpr uint32_t kQrvsIndexHeaderSize = 16;
inline constexpr uint32_t kQrvsDataHeaderSize = 76;
inline constexpr uint32_t kQrvsExtensionHeaderSize = 16;
inline constexpr uint32_t kQrvsRecordHeaderSize = 88;
inline constexpr uint32_t kQrvsRunDescriptionSize = 48;
inline constexpr uint32_t kQrvsTileSize = 30;
// The index of the tile that holds a cell along one axis, also for cells before the origin.
inline int32_t QrvsTileIndex(int32_t cell)
{
    const int32_t size = static_cast<int32_t>(kQrvsTileSize);
    const int32_t q = cell / size;
    return (cell % size != 0 && cell < 0) ? q - 1 : q;
}
// The longest record header a reader accepts; a data header that declares more is no set of ours.
inline constexpr uint32_t kQrvsRecordHeaderSizeMax = 4096;
// The data file's write buffer.
inline constexpr size_t kQrvsDataBufferSize = 0x100000;

// The milliseconds from a log's start time to a record's time. Both come from the file, so the
// difference wraps as in two's complement instead of overflowing.
inline int64_t QrvsElapsedMs(int64_t recordTime, int64_t startTime)
{
    return static_cast<int64_t>(static_cast<uint64_t>(recordTime) - static_cast<uint64_t>(startTime));
}

// The 88-byte header of a record; every count is 0 until its writer fills it in.
struct QrvsRecordHeader
{
    int64_t time = 0;    // run time of the record, ms on the kernel's clock
    int64_t elapsed = 0; // wall-clock time since the calculation started, ms
    float timeStep = 0;  // engine time step at the record, s
    uint32_t blocks = 0; // 15,316-byte block records at the start of the body
    uint32_t riverBlocks = 0;
    uint32_t points = 0;          // drawing points
    uint32_t lines = 0;           // drawing line segments
    uint32_t channels = 0;        // channel-network channels
    uint32_t planeRiverUnits = 0; // plane-river connector units
    uint32_t drainRiverUnits = 0; // drain-river connector units
    uint32_t extraValues = 0;     // 4-byte values after the connector units
    uint32_t detentionBasins = 0;
    uint32_t riverDams = 0;
    uint32_t movableWeirs = 0;
    uint32_t frameKind = 0; // display set: 1 regular frame, 0 forced
    uint32_t breaches = 0;  // breach status entries
    uint32_t pumpStations = 0;
    uint32_t riverDams2 = 0; // the same value as riverDams
    uint32_t paddyCanals = 0;
    uint32_t paddyDams = 0;

    void Encode(uint8_t (&bytes)[kQrvsRecordHeaderSize]) const;
    static QrvsRecordHeader Decode(const uint8_t (&bytes)[kQrvsRecordHeaderSize]);
};

// The run description, bytes 28 to 75 of the data header: the set copies it unchanged.
struct QrvsRunDescription
{
    float meshSize = 0;         // m
    float terrainResolX = 0;    // m
    float terrainResolY = 0;    // m
    int32_t logInterval = 0;    // s
    uint32_t calcTime = 0;      // s
    int64_t startTime = 0;      // ms on the kernel's clock
    double originLatitude = 0;  // rad
    double originLongitude = 0; // rad
    uint16_t flags = 0;         // bit 0 watershed, 1 river breach, 2 swept-away index, 3 lat/lon mesh
    uint8_t utmZone = 0;

    void Encode(uint8_t (&bytes)[kQrvsRunDescriptionSize]) const;
    static QrvsRunDescription Decode(const uint8_t *bytes);
};

// The fields of a 76-byte data header.
struct QrvsDataHeader
{
    uint32_t version = 0;
    int64_t creationTime = 0;
    uint32_t tileWidth = 0;
    uint32_t tileHeight = 0;
    uint32_t recordHeaderSize = 0;
    QrvsRunDescription run;

    static QrvsDataHeader Decode(const uint8_t (&bytes)[kQrvsDataHeaderSize]);
};

// One file of a set: a binary C stream with its byte position and sticky failure flags.
class CQrvsLogFile : public ORVA::stdio_file
{
public:
    static constexpr uint32_t kShort = 0x01; // a transfer ended short without an error
    static constexpr uint32_t kError = 0x02; // an I/O error

    using ORVA::stdio_file::open;
    bool close() override;

    // Opens for binary reading; the C error number goes to error. Logs "Open %s failed".
    bool OpenRead(const ORVA::pathname &path, int &error);
    // Creates a new file for binary writing (an existing one fails with EEXIST, 17).
    bool CreateNew(const ORVA::pathname &path, int &error);

    // True only when the whole length was transferred; the count moved is added to the position.
    bool Read(void *buffer, size_t length);
    bool Write(const void *buffer, size_t length);
    // Moves only when the offset differs from the known position; clears kShort afterwards.
    bool SetPos(int64_t offset);
    bool Flush();

    int64_t Position() const noexcept { return m_position; }
    uint32_t Flags() const noexcept { return m_flags; }
    bool IsOpen() const noexcept { return m_stream != nullptr; }

private:
    // Logs "pluvix log file: <operation> error: <text>" and marks the file failed.
    void Failed(const wchar_t *operation, int error);

    int64_t m_position = -1;
    uint32_t m_flags = 0;
};

class CQrvsLogFileSet
{
public:
    enum FileIndex
    {
        kIndexFile = 0,
        kDataFile = 1,
        kExtensionFile = 2,
    };

    CQrvsLogFileSet() = default;
    virtual ~CQrvsLogFileSet();
    CQrvsLogFileSet(const CQrvsLogFileSet &) = delete;
    CQrvsLogFileSet &operator=(const CQrvsLogFileSet &) = delete;

    // The suffix of a file of the main or the display set; null for the display set's extension.
    static const wchar_t *Suffix(FileIndex file, bool display);

    // Closes the set, then creates its files new (the display set without extension file); the
    // C error number of a failure goes to error (EEXIST, 17, when a file exists).
    bool CreateFiles(const ORVA::pathname &base, bool display, int &error);
    // Closes the streams; with remove-on-close the files are deleted first (a missing file counts
    // as deleted; a failed deletion is logged). True when every stream closed cleanly.
    bool Close();

    void SetRemoveOnClose(bool remove) noexcept { m_removeOnClose = remove; }
    bool RemoveOnClose() const noexcept { return m_removeOnClose; }
    const ORVA::pathname &Path(FileIndex file) const noexcept { return m_paths[file]; }
    CQrvsLogFile &File(FileIndex file) noexcept { return m_files[file]; }
    const CQrvsLogFile &File(FileIndex file) const noexcept { return m_files[file]; }

protected:
    ORVA::pathname m_paths[3];
    CQrvsLogFile m_files[3];
    bool m_removeOnClose = false;
};

class CQrvsLogWriter : public CQrvsLogFileSet
{
public:
    CQrvsLogWriter() = default;
    ~CQrvsLogWriter() override;

    // Deletes the set's old files (unless another writer holds the set), creates the files,
    // gives the data file its 1 MiB buffer and writes and flushes the headers with the current
    // time as creation time. False on any failure, the C error number in error.
    bool Create(const ORVA::pathname &base, const uint8_t (&description)[kQrvsRunDescriptionSize],
                bool display, int &error);

    // Create for a calculation run, reported as the calculation program reports it: "create
    // <base>: <display flag>" on success; on failure the set is removed and closed, the exit code
    // becomes 17 (a writer still holds the set) or 16 and the failure is logged. Defined by the
    // calculation program, whose messages and exit codes these are.
    bool CreateForRun(const ORVA::pathname &base, const uint8_t (&description)[kQrvsRunDescriptionSize],
                      bool display);

    bool WriteData(const void *buffer, size_t length);
    bool WriteExtension(const void *buffer, size_t length);

    // The record protocol: BeginRecord takes the data file's position as the record's offset;
    // the header and the body follow through WriteRecordHeader and WriteData; EndRecord flushes
    // the data file and then appends the offset to the index, so no index entry ever points past
    // what a reader can read.
    bool BeginRecord();
    bool WriteRecordHeader(const QrvsRecordHeader &header);
    bool EndRecord();

    int64_t CreationTime() const noexcept { return m_creationTime; }

private:
    std::unique_ptr<char[]> m_buffer;
    int64_t m_recordOffset = -1;
    int64_t m_creationTime = 0;
};

class CQrvsLogReader : public CQrvsLogFileSet
{
public:
    CQrvsLogReader() = default;
    ~CQrvsLogReader() override;

    // Opens the index, the data and (with the flag) the extension file and checks their headers:
    // magics, versions, tile size 30 x 30, a record header of at most 4096 bytes and one creation
    // time. A failed open leaves the C error number in error; a failed check logs nothing.
    bool Open(const ORVA::pathname &base, bool withExtension, int &error);

    // False for n outside [0, count) without touching a file; reads the index entry only when n
    // is not the current record; then moves the data file to the record.
    bool SeekRecord(int64_t n);
    // Reads the header as long as the data header declares it: a shorter one is zero-filled to
    // 88 bytes, the bytes of a longer one beyond 88 are skipped.
    bool ReadRecordHeader(uint8_t (&header)[kQrvsRecordHeaderSize]);
    bool ReadRecordHeader(QrvsRecordHeader &header);
    bool ReadData(void *buffer, size_t length);
    bool ReadExtension(void *buffer, size_t length);

    int64_t RecordCount() const noexcept { return m_recordCount; }
    // The records the run's description asks for: the first one and one per log interval up to
    // the calculation time (the last at or after it); -1 for a run without an end (time 0).
    int64_t PlannedRecordCount() const;
    // Whether the set stops short: the data file holds bytes beyond its header while the index
    // lists no record, or the index lists fewer records than the run was to write (a run that was
    // killed, stopped or failed).
    bool IsCutShort();
    int64_t CurrentRecord() const noexcept { return m_currentRecord; }
    int64_t RecordOffset() const noexcept { return m_recordOffset; }
    const uint8_t (&RawDataHeader() const noexcept)[kQrvsDataHeaderSize] { return m_dataHeader; }
    QrvsDataHeader DataHeader() const { return QrvsDataHeader::Decode(m_dataHeader); }

private:
    bool ReadHeaders(bool withExtension);

    int64_t m_currentRecord = -1;
    int64_t m_recordOffset = 0;
    int64_t m_recordCount = 0;
    uint8_t m_dataHeader[kQrvsDataHeaderSize] = {};
};
