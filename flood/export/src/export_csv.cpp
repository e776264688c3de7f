// The CSV writer: options, folders, the export loop and the per-breach cell lists.
#include <pvx/angle_units.h>
#include <pvx/export_csv.h>
#include <pvx/number_text.h>
#include <pvx/pvxexport_messages.h>

#include <orva/find_file.h>
#include <orva/text_file.h>
#include <orva/text_scan.h>

#include <cmath>
#include <cwchar>
#include <map>
#include <utility>
#include <vector>

namespace msg = pvxexport_msg;
namespace result = pvxexport_result;

namespace
{
using pvx_angles::kDegreesPerRadian;

// The corner column names ",P1経度,P1緯度" to ",P4経度,P4緯度".
ORVA::CStringW CornerNames()
{
    ORVA::CStringW names;
    for (int i = 1; i <= 4; ++i)
        names.AppendFormat(L",P%d経度,P%d緯度", i, i);
    return names;
}

// Whether the name is the prefix, then anything, then ".CSV", in the pattern match's letter case.
bool IsOldFile(const wchar_t *name, const wchar_t *prefix)
{
    const size_t length = std::wcslen(name);
    const size_t head = std::wcslen(prefix);
    constexpr size_t kTail = 4;
    // Keeps the prefix and the tail from sharing characters, and the pointer to the last four
    // characters inside the name. With the prefix "BP_" the shortest match is "BP_.CSV", 3 + 4 = 7
    // characters.
    if (length < head + kTail)
        return false;
    for (size_t i = 0; i < head; ++i)
        if (ORVA::pathname::fold(name[i]) != ORVA::pathname::fold(prefix[i]))
            return false;
    return ORVA::pathname::compare(name + length - kTail, L".CSV") == 0;
}
} // namespace

// Writes the CSV products of one reader. Prepare turns the options into folders and file paths,
// then Export reads the time steps in order, writes a list for each step of a breach product, and
// finally writes the lists of the maxima. Nearly all lists go through WriteCellList, which gets a
// filter and a line formatter for the cells. The interpolation merge spans two exports: the MAXALL
// one leaves a .tmp file that the MAXALL_TIME one reads, so they must run in that order with the
// same output folder.
CExportCSV::CExportCSV(CInputBase &reader, CConvContext &context) : CExportBase(reader, context)
{
}

CExportCSV::~CExportCSV() = default;

ORVA::CStringW &CExportCSV::GetOptions(ORVA::CStringW &options, LongOptions &longOptions)
{
    CExportBase::GetOptions(options, longOptions);
    // S and n take an argument, R does not. The long option "seconds" has no letter; it reaches
    // OnOption as kSecondsOption.
    options += L"S:n:R";
    longOptions.push_back(ORVA::CGetOptions::Option{L"seconds", 0, nullptr, kSecondsOption});
    return options;
}

int32_t CExportCSV::OnOption(ORVA::CGetOptions &parser, int32_t option)
{
    switch (option)
    {
    case L'R':
        m_valueFormat = L",%.3f";
        m_valueDecimals = 3;
        return result::success;
    case L'S':
    {
        int32_t mark = 0;
        if (parser.GetArgument() != nullptr && ORVA::parse_number(parser.GetArgument(), mark) && mark >= 1 &&
            mark <= 4)
        {
            m_symbolMark = mark;
            return result::success;
        }
        PvxLogMessage(ORVA::syslog_error, msg::invalidSymbolMark);
        return result::usage;
    }
    case kSecondsOption:
        m_timesInSeconds = true;
        return result::success;
    default:
        return CExportBase::OnOption(parser, option);
    }
}

int32_t CExportCSV::Prepare()
{
    if (const int32_t code = CExportBase::Prepare())
        return code;
    // MAXALL_TIME shares the folder of MAXALL, because MergeInterpolation looks there for the list
    // the MAXALL export left. For a breach named "BP01" the path is the output folder followed by
    // "BP01\BP01_CSV\".
    const wchar_t *folderName = m_productKind == product_kind::maxAllTime ? L"MAXALL" : m_outputName.c_str();
    m_csvFolder.format(L"%s%s\\%s_CSV\\", m_outputFolder.c_str(), folderName, folderName);
    if (const int32_t code = MakeOutputFolder(m_csvFolder))
        return code;
    if (m_productKind == product_kind::maxAllTime)
        m_timeCsvPath = m_csvFolder + L"MAXALL_TIME.CSV";
    else if (m_productKind == product_kind::perBreach)
    {
        // Full path up to the time in a step's file name. WriteStepCsv and the maximum list append
        // to it, and WriteBreakPointCsv spells the same names again without the folder.
        m_stepPrefix.format(L"%s%s_", m_csvFolder.c_str(), m_outputName.c_str());
        ORVA::pathname timeFolder;
        timeFolder.format(L"%sKENSAKU\\TIME_CSV\\", m_outputFolder.c_str());
        if (const int32_t code = MakeOutputFolder(timeFolder))
            return code;
        m_timeCsvPath = timeFolder;
        m_timeCsvPath.append_format(L"%s_TIME.CSV", m_outputName.c_str());
    }
    // Tested as a bit, not as a kind, so each product that carries the bit gets the folder.
    if ((m_productKind & product_kind::dangerZones) != 0)
    {
        ORVA::pathname zoneFolder;
        zoneFolder.format(L"%sDZONE\\DZONE_CSV\\", m_outputFolder.c_str());
        if (const int32_t code = MakeOutputFolder(zoneFolder))
            return code;
        m_dangerZonePath = zoneFolder + L"DZONE.CSV";
    }
    // Runs after the options, so from version 4 on values have three decimals whether or not R was
    // given.
    if (m_formatVersion >= 4)
    {
        m_valueFormat = L",%.3f";
        m_valueDecimals = 3;
    }
    return result::success;
}

// Counterpart of the S option for a mark that does not come from the command line; a bad one gives
// the export's own code instead of the usage code.
int32_t CExportCSV::SetSymbolMark(int32_t mark)
{
    m_symbolMark = mark;
    if (mark >= 1 && mark <= 4)
        return result::success;
    PvxLogMessage(ORVA::syslog_error, msg::invalidSymbolMark);
    return export_result::symbolMark;
}

// Takes over the options for a second pass, but not the output name, the product kind or the
// paths. SetName derives the kind from the format version, so it belongs after this call, and
// Prepare after SetName because it builds the paths from both.
void CExportCSV::CopySettings(const CExportCSV &other)
{
    m_outputFolder = other.m_outputFolder;
    m_formatVersion = other.m_formatVersion;
    SetFloodWaterThreshold(other.m_floodWaterThreshold, other.m_thresholdIndex);
    m_symbolMark = other.m_symbolMark;
    m_valueFormat = other.m_valueFormat;
    m_valueDecimals = other.m_valueDecimals;
    m_timesInSeconds = other.m_timesInSeconds;
}

bool CExportCSV::AcceptsZeroDivision() const
{
    return true;
}

bool CExportCSV::SupportsInterpolationExport() const
{
    return true;
}

// Deletes the regular files directly in the folder whose names fit the prefix and end in ".CSV".
// Folders and links are passed over, and a file that cannot be deleted is skipped without an
// error.
void CExportCSV::RemoveOldFiles(const ORVA::pathname &folder, const wchar_t *prefix)
{
    // The name goes into no pattern: a '*', '?' or '[' in it would widen what is deleted.
    ORVA::find_dir entries;
    for (bool found = entries.find_first(folder.c_str(), L"*"); found; found = entries.find_next())
    {
        if (entries.is_dots() || entries.is_directory() || entries.is_link() ||
            !IsOldFile(entries.get_filename(), prefix))
            continue;
        const ORVA::pathname path = entries.get_pathname();
        // Asks the file itself again just before the delete, whatever the folder entry said.
        if (!path.is_regular_file())
            continue;
        if (path.delete_file() && Context().Verbose())
            PvxLogMessage(ORVA::syslog_info, msg::fileRemoved, path.c_str());
    }
}

// Runs the whole export and stops at the first non-zero code, which it returns as it is. Files
// finished before that stay on disk. Abort requests show up as the code returned by SetTotal and
// ReportStep and, inside a list, at each row.
int32_t CExportCSV::Export()
{
    if (const int32_t code = Context().StartWatcher())
        return code;
    if (const int32_t code = m_reader.Open(true, m_timesInSeconds))
        return code;
    // Comes after Open, so input that cannot be opened leaves the earlier results alone. Without
    // the removal a shorter series would mix with an older one: a run ending at 60 minutes would
    // keep the former "_00120m.CSV".
    if (m_productKind == product_kind::perBreach)
    {
        ORVA::pathname prefix;
        prefix.format(L"%s_", m_outputName.c_str());
        RemoveOldFiles(m_csvFolder, prefix);
    }
    // Start values for the reader, which gets m_maxima in every read call below. The grid is sized
    // here because groundGrid is used only once Open has succeeded, and the list writers index it
    // by ground cell.
    m_maxima.lastTime = -1;
    m_maxima.lastStep = 1;
    m_maxima.Resize(m_reader.groundGrid.rows, m_reader.groundGrid.columns, MaxCell{});
    m_values = ValueGrid{};
    if (const int32_t code = m_reader.ReadFirst(m_values, m_maxima))
        return code;

    const std::vector<int32_t> &times = m_reader.outputTimes;
    if (const int32_t code = Context().SetTotal(static_cast<int64_t>(times.size())))
        return code;
    for (size_t i = 0; i < times.size(); ++i)
    {
        if (const int32_t code = Context().ReportStep(static_cast<int64_t>(i)))
            return code;
        if (const int32_t code = m_reader.ReadStep(static_cast<int32_t>(i), m_values, m_maxima))
            return code;
        if (const int32_t code = WriteStepCsv(i))
            return code;
    }
    // The reader's last chance to complete the maxima, so every list built from them is written
    // below this call.
    if (const int32_t code = m_reader.ReadFinal(m_maxima))
        return code;

    if (m_productKind == product_kind::perBreach)
    {
        ORVA::pathname maxPath;
        maxPath.format(L"%smax.CSV", m_stepPrefix.c_str());
        if (const int32_t code = WriteMaxCsv(maxPath))
            return code;
        if (const int32_t code = WriteTimeCsv())
            return code;
        if (const int32_t code = WriteBreakPointCsv())
            return code;
        // The station list only gains the breach time; the export stands without it.
        static_cast<void>(m_reader.SaveStations(m_outputName));
    }
    else if (m_productKind == product_kind::maxAll)
    {
        if (const int32_t code = WriteMaxCsv(m_csvFolder + L"MAXALL.CSV"))
            return code;
        // Leaves the .tmp list for the MAXALL_TIME export to merge.
        if (m_reader.WantsInterpolationExport())
            return WriteInterpolationList();
    }
    else if (m_productKind == product_kind::maxAllTime)
    {
        if (const int32_t code = WriteTimeCsv())
            return code;
        if (const int32_t code = WriteDangerZoneCsv())
            return code;
        if (m_reader.WantsInterpolationExport())
        {
            // MergeInterpolation reads this file back from disk, so it has to be written and
            // closed first.
            if (const int32_t code = WriteInterpolationInfo())
                return code;
            return MergeInterpolation();
        }
    }
    return result::success;
}

// --- Cell lists ------------------------------------------------------------------------------

void CExportCSV::AppendCoordinate(ORVA::CStringW &line, double radians) const
{
    std::string text;
    AppendCoordinate(text, radians);
    // The number text is plain ASCII, so widening it character by character is enough.
    for (const char c : text)
        line.AppendChar(static_cast<wchar_t>(c));
}

void CExportCSV::AppendCoordinate(std::string &line, double radians) const
{
    // Positions are held in radians and written in degrees: up to version 3 with 15 significant
    // digits, from version 4 with 8 decimals. For 135.5 degrees the later form is "135.50000000".
    const double degrees = radians * kDegreesPerRadian;
    if (m_formatVersion <= 3)
        pvx_number::AppendGeneral(line, degrees, 15);
    else
        pvx_number::AppendFixed(line, degrees, 8);
}

// Two rows of slots, for the upper and lower corners of the current row of cells. A row of n cells
// has n + 1 corners, which is the size the caller passes.
CExportCSV::CornerTexts::CornerTexts(size_t corners) : m_slots{std::vector<Slot>(corners), std::vector<Slot>(corners)}
{
}

void CExportCSV::AppendCorners(std::string &line, CornerTexts &texts, int32_t row, int32_t column) const
{
    // The steps go round the cell, so the four points form a closed outline rather than a zigzag.
    // P1 is the cell's own (row, column) corner.
    static constexpr int32_t kCorner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}}; // (row, column) steps
    for (const auto &step : kCorner)
    {
        // A corner is shared by up to four cells, and its text depends on its row and column
        // only: each is formatted once while its two rows of cells are written. The rows of a
        // list only grow, so the corner rows in use are this row and the next, one slot each.
        const int32_t r = row + step[0];
        const size_t c = size_t(column) + size_t(step[1]);
        // The lowest bit of the corner row picks the slot row. Cell (10, 7) uses corners of rows
        // 10 and 11, in slot rows 0 and 1; for cells of row 11 the texts of corner row 11 are
        // still there, while corner row 12 overwrites those of row 10. The stored row number tells
        // a current text from a stale one.
        CornerTexts::Slot *slot = c < texts.m_slots[0].size() ? &texts.m_slots[size_t(r) & 1][c] : nullptr;
        if (slot != nullptr && slot->row == r)
        {
            line.append(slot->text, slot->length);
            continue;
        }
        const size_t start = line.size();
        ORVA::latlon corner{0, 0};
        m_reader.GetCellCorner(corner, r, int32_t(c));
        line += ',';
        AppendCoordinate(line, corner.longitude);
        line += ',';
        AppendCoordinate(line, corner.latitude);
        const size_t length = line.size() - start;
        // A text too long for the slot is simply not kept; the next cell formats it again.
        if (slot != nullptr && length <= sizeof slot->text)
        {
            slot->row = r;
            slot->length = uint8_t(length);
            line.copy(slot->text, length, start);
        }
    }
}

// The code is taken from the cell's centre, not a corner, so it does not depend on which side of a
// mesh border a rounded edge falls.
void CExportCSV::AppendMeshCode(std::string &line, int32_t row, int32_t column) const
{
    ORVA::latlon centre{0, 0};
    m_reader.GetCellCenter(centre, row, column);
    char code[MeshCode::kTextRoom];
    line.append(code, m_reader.grid.meshCode.Format(centre, code));
}

void CExportCSV::AppendValue(std::string &line, double value) const
{
    line += ',';
    pvx_number::AppendFixed(line, value, m_valueDecimals);
}

// Time between rise and fall at the threshold chosen with the t option: a rise at 30 and a fall at
// 150 give 120. A negative rise leaves the field empty but keeps its comma, so later columns stay
// in place. The subtraction is done in 64 bits to rule out overflow.
void CExportCSV::AppendDuration(std::string &line, const MaxCell &cell) const
{
    const size_t index = static_cast<size_t>(m_thresholdIndex);
    line += ',';
    if (cell.rise[index] >= 0)
        pvx_number::AppendInteger(line, int64_t(cell.fall[index]) - cell.rise[index]);
}

ORVA::CStringW CExportCSV::DurationTitle() const
{
    ORVA::CStringW title;
    title.Format(L"%.1fm浸水継続時間", m_floodWaterThreshold);
    return title;
}

// The comma is written even when the product has no time variables; the field is then empty and
// the column count unchanged.
void CExportCSV::AppendTime(std::string &line, int32_t time) const
{
    line += ',';
    if ((m_productKind & product_kind::timeVariables) != 0)
        pvx_number::AppendInteger(line, time);
}

int32_t CExportCSV::CloseFile(ORVA::stdio_file_ex &out, const ORVA::pathname &path, bool written)
{
    // A line that could not be written is a failed file as much as a failed close.
    if (!out.close() || !written)
    {
        PvxLogMessage(ORVA::syslog_error, msg::saveOutputFileFailed, path.c_str());
        return result::writeOutput;
    }
    if (Context().Verbose())
        PvxLogMessage(ORVA::syslog_info, msg::fileSaved, path.c_str());
    return result::success;
}

// Writes one list: title, number of cells, column names, then a line per selected cell in row
// order. The filter runs twice for each cell, once to count and once to write, so it must answer
// the same both times or the count in the header is wrong. The line formatter appends its fields
// without a line end; corners and CR LF are added here. When no cell is selected, the header
// carries the count 0.
int32_t CExportCSV::WriteCellList(const ORVA::pathname &path, const wchar_t *title,
                                  const ORVA::CStringW &names, const CellFilter &selected,
                                  const CellLine &line, bool withCorners)
{
    // Binary, with the CR LF line ends written here: the lines go out a block at a time without
    // the text mode's pass over every byte.
    ORVA::stdio_file_ex out;
    if (!out.open(path, L"wb"))
    {
        PvxLogMessage(ORVA::syslog_error, msg::createOutputFileFailed, path.c_str());
        return result::createOutput;
    }
    const GroundGrid &ground = m_reader.groundGrid;
    const size_t cells = size_t(ground.rows) * size_t(ground.columns);
    // The count stands ahead of the lines in the file, so it has to be known before the first one
    // is formatted.
    size_t count = 0;
    for (size_t cell = 0; cell < cells; ++cell)
        count += selected(cell) ? 1 : 0;
    bool written = out.wprintf(L"%s\r\n%Iu\r\n%s%s\r\n", title, count, names.GetString(),
                               withCorners ? CornerNames().GetString() : L"") >= 0;

    // The lines are ASCII, the same bytes in the file's code page.
    std::string block;
    // The block is flushed after the line that reaches the limit, so the extra room lets that line
    // fit without a reallocation.
    block.reserve(kWriteBlockBytes + 4096);
    CornerTexts corners(size_t(ground.columns) + 1);
    for (int32_t row = 0; row < ground.rows; ++row)
    {
        if (const int32_t code = Context().AbortCode())
            return code; // the stream closes with the object; the partial file stays
        for (int32_t column = 0; column < ground.columns; ++column)
        {
            // Row-major index shared by the ground, value and maxima grids: row 2, column 3 of a
            // grid 10 columns wide is cell 23.
            const size_t cell = size_t(row) * size_t(ground.columns) + size_t(column);
            if (!selected(cell))
                continue;
            line(block, row, column, cell);
            if (withCorners)
                AppendCorners(block, corners, row, column);
            block += "\r\n";
            if (block.size() >= kWriteBlockBytes)
            {
                // The write stands before the && so that later blocks are still attempted after a
                // failure, while the failure itself is remembered.
                written = out.write(block.data(), 1, block.size()) && written;
                block.clear();
            }
        }
    }
    written = out.write(block.data(), 1, block.size()) && written;
    return CloseFile(out, path, written);
}

int32_t CExportCSV::WriteStepCsv(size_t step)
{
    ORVA::pathname path;
    // The time is padded to five digits and followed by its unit: 30 minutes of "BP01" give
    // "BP01_00030m.CSV". WriteBreakPointCsv lists the files by the same pattern, so the two must
    // change together.
    path.format(L"%s%05d%c.CSV", m_stepPrefix.c_str(), m_reader.outputTimes[step], m_timesInSeconds ? L's' : L'm');
    const GroundGrid &ground = m_reader.groundGrid;
    return WriteCellList(
        path, L"浸水メッシュ数", L"メッシュコード,標高,浸水深,流速",
        [this](size_t cell) { return cell < m_values.cells.size() && m_values.cells[cell].depth >= 0; },
        [this, &ground](std::string &text, int32_t row, int32_t column, size_t cell)
        {
            const ValueCell &v = m_values.cells[cell];
            AppendMeshCode(text, row, column);
            AppendValue(text, ground.cells[cell].elevation);
            AppendValue(text, v.depth);
            // Speed is the length of the velocity vector: components 0.3 and 0.4 give 0.5.
            AppendValue(text, std::sqrt(v.u * v.u + v.v * v.v));
        });
}

int32_t CExportCSV::WriteMaxCsv(const ORVA::pathname &path)
{
    const GroundGrid &ground = m_reader.groundGrid;
    return WriteCellList(
        path, L"浸水メッシュ数", L"メッシュコード,標高,浸水深,流速",
        [this](size_t cell) { return m_maxima.cells[cell].maxDepth >= 0; },
        [this, &ground](std::string &text, int32_t row, int32_t column, size_t cell)
        {
            const MaxCell &m = m_maxima.cells[cell];
            AppendMeshCode(text, row, column);
            AppendValue(text, ground.cells[cell].elevation);
            AppendValue(text, m.maxDepth);
            // A product without maximum speeds gets a fixed 0.0, so that the list has the same
            // columns either way.
            if ((m_productKind & product_kind::maxSpeed) != 0)
                AppendValue(text, m.maxSpeed);
            else
                text += ",0.0";
        });
}

int32_t CExportCSV::WriteTimeCsv()
{
    ORVA::CStringW names = L"メッシュコード,浸水開始時間,最大浸水深,最大浸水深発生時間,0.5m排水時間,0.3m排水時間,"
                           L"0.05m排水時間,0.01m排水時間";
    names += L",";
    names += DurationTitle();
    names += L",最大流速,X方向最大流速,Y方向最大流速";
    return WriteCellList(
        m_timeCsvPath, L"浸水メッシュ数", names,
        [this](size_t cell)
        {
            const MaxCell &m = m_maxima.cells[cell];
            // Read as signed, the source byte 255 is -1 and marks the cell's own value. Cells with
            // a source of 0 to 8 are therefore left out here and appear in the interpolation lists
            // instead.
            return m.maxDepth >= 0 && static_cast<int8_t>(m.sourceAtMaxDepth) < 0;
        },
        [this](std::string &text, int32_t row, int32_t column, size_t cell)
        {
            const MaxCell &m = m_maxima.cells[cell];
            AppendMeshCode(text, row, column);
            AppendTime(text, m.firstTime);
            AppendValue(text, m.maxDepth);
            AppendTime(text, m.timeOfMaxDepth);
            // The fall times fill the four drain columns, so their order in the cell must be that
            // of the names: 0.5, 0.3, 0.05 and 0.01 m. A level with a negative time gets an empty
            // field.
            for (int32_t fall : m.fall)
            {
                if (fall < 0)
                    text += ',';
                else
                    AppendTime(text, fall);
            }
            AppendDuration(text, m);
            AppendValue(text, m.maxSpeed);
            // The components are written for a breach product when at least one of them is known;
            // otherwise two empty fields hold their columns.
            if (m_productKind == product_kind::perBreach && (m.uAtMaxSpeed != kNoVelocity || m.vAtMaxSpeed != kNoVelocity))
            {
                AppendValue(text, m.uAtMaxSpeed);
                AppendValue(text, m.vAtMaxSpeed);
            }
            else
                text += ",,";
        });
}

// Writes the index file of a breach: its position and symbol mark, the maximum list, the number of
// steps, then one line per step with a title, a layer name and the file name.
int32_t CExportCSV::WriteBreakPointCsv()
{
    ORVA::pathname path;
    // This folder is the parent of the CSV folder that Prepare has created, so it needs no
    // creation of its own.
    path.format(L"%s%s\\BREAK_POINT.CSV", m_outputFolder.c_str(), m_outputName.c_str());
    ORVA::stdio_file_ex out;
    if (!out.open(path, L"w"))
    {
        PvxLogMessage(ORVA::syslog_error, msg::createOutputFileFailed, path.c_str());
        return result::createOutput;
    }
    static constexpr const wchar_t *kNames = L"名称,レイヤー名,浸水深流速データファイル名\n";
    const ORVA::latlon &event = m_reader.eventPosition;
    ORVA::CStringW text = L"破堤点座標_経度,破堤点座標_緯度,シンボルマーク番号\n";
    AppendCoordinate(text, event.longitude);
    text.AppendChar(L',');
    AppendCoordinate(text, event.latitude);
    text.AppendFormat(L",%d\n", m_symbolMark);
    text += kNames;
    text.AppendFormat(L"最大値,MAX,%s_max.CSV\n", m_outputName.c_str());
    const std::vector<int32_t> &times = m_reader.outputTimes;
    text.AppendFormat(L"浸水深データ数,,\n%Iu,,\n", times.size());
    text += kNames;
    // The text goes in as an argument, not as the format, since a percent sign in the output name
    // would otherwise be taken as a directive.
    bool written = out.wprintf(L"%s", text.GetString()) >= 0;

    const wchar_t *word = m_timesInSeconds ? L"秒" : L"分";
    const wchar_t unit = m_timesInSeconds ? L's' : L'm';
    // Title and layer use three digits, the file name five: time 30 in minutes gives "_030m" for
    // the layer and "_00030m.CSV" for the file.
    for (int32_t t : times)
        written = out.wprintf(L"%s_%03d%s,%s_%03d%c,%s_%05d%c.CSV\n", m_reader.seriesTitle.GetString(), t,
                              word, m_reader.eventCode.GetString(), t, unit, m_outputName.c_str(), t, unit) >= 0 &&
                  written;
    return CloseFile(out, path, written);
}

// --- Maximum-log products ----------------------------------------------------------------------

namespace
{
// The interpolation flag printed for a source byte: the direction codes mirrored, 255 (the cell's
// own value) and anything unknown 0.
int32_t MappedSource(uint8_t source)
{
    // Mirroring turns the row direction round and keeps the column direction: source 2 steps to
    // (column + 1, row - 1) and is printed as 8, the code whose step is (column + 1, row + 1).
    // Codes 1 and 5 stay within the row and map to themselves.
    static constexpr int32_t kMapped[9] = {0, 1, 8, 7, 6, 5, 4, 3, 2};
    return source <= 8 ? kMapped[source] : 0;
}

// The (column, row) step to the neighbour a source byte 1 to 8 names.
constexpr int32_t kSourceStep[9][2] = {{0, 0},  {1, 0},  {1, -1}, {0, -1}, {-1, -1},
                                       {-1, 0}, {-1, 1}, {0, 1},  {1, 1}};

// A cell with a maximum, or one whose values came from a neighbour.
bool InInterpolationList(const MaxCell &m)
{
    return m.maxDepth >= 0 || static_cast<int8_t>(m.sourceAtMaxDepth) >= 0;
}

// Keys compared case-sensitively by their texts (the string's pointer conversion would compare
// addresses).
struct TextLess
{
    bool operator()(const ORVA::CStringW &a, const ORVA::CStringW &b) const noexcept
    {
        return a.Compare(b) < 0;
    }
};

// A record's field that takes part in the merge: present, and neither empty nor a "0..." text.
bool MergeField(const std::vector<ORVA::CStringW> &fields, size_t index)
{
    // Looking at the first character is enough for the flags, which are single digits from 0 to 8.
    // A flag of 0 thus keeps a record out of the merge.
    return fields.size() > index && !fields[index].IsEmpty() && fields[index][0] != L'0';
}
} // namespace

int32_t CExportCSV::WriteDangerZoneCsv()
{
    return WriteCellList(
        m_dangerZonePath, L"危険区域等メッシュ数", L"メッシュコード,区域種別",
        [this](size_t cell) { return m_maxima.cells[cell].flags != 0; },
        [this](std::string &text, int32_t row, int32_t column, size_t cell)
        {
            AppendMeshCode(text, row, column);
            text += ',';
            pvx_number::AppendInteger(text, m_maxima.cells[cell].flags);
        });
}

int32_t CExportCSV::WriteInterpolationList()
{
    const GroundGrid &ground = m_reader.groundGrid;
    // A second mesh code, applied below to the same cell centre. It names the coarse mesh around
    // the fine cell, and MergeInterpolation uses it as the key into the coarse list.
    const MeshCode coarse = m_reader.GetMeshCode();
    return WriteCellList(
        m_csvFolder + L"Maxall_Interpolated.tmp", L"浸水メッシュ数",
        L"5mメッシュコード,25mメッシュコード,浸水位,5mメッシュ標高,補間フラグ",
        [this](size_t cell) { return InInterpolationList(m_maxima.cells[cell]); },
        [this, &ground, coarse](std::string &text, int32_t row, int32_t column, size_t cell)
        {
            const MaxCell &m = m_maxima.cells[cell];
            const float elevation = ground.cells[cell].elevation;
            AppendMeshCode(text, row, column);
            ORVA::latlon centre{0, 0};
            m_reader.GetCellCenter(centre, row, column);
            char code[MeshCode::kTextRoom];
            text += ',';
            text.append(code, coarse.Format(centre, code));
            // Water level is ground elevation plus depth: 2.5 and 1.25 give 3.75. Source 0 gets
            // the level -1 instead. For cells filled from a neighbour, the merge can later replace
            // this field with the coarse level.
            AppendValue(text, m.sourceAtMaxDepth == 0 ? -1.0 : double(elevation + m.maxDepth));
            AppendValue(text, elevation);
            text += ',';
            pvx_number::AppendInteger(text, MappedSource(m.sourceAtMaxDepth));
        },
        false);
}

// Writes the level, duration and flag of the coarse cells. A cell with its own value reports
// itself; one filled from a neighbour reports the neighbour's level and duration.
// MergeInterpolation reads the code, level and flag back as fields 0, 1 and 3, so the column order
// is fixed.
int32_t CExportCSV::WriteInterpolationInfo()
{
    const GroundGrid &ground = m_reader.groundGrid;
    ORVA::CStringW names = L"25mメッシュコード,浸水位,";
    names += DurationTitle();
    names += L",補間フラグ";
    return WriteCellList(
        m_csvFolder + L"Maxall_InterpInfo25m.csv", L"浸水メッシュ数", names,
        [this](size_t cell) { return InInterpolationList(m_maxima.cells[cell]); },
        [this, &ground](std::string &text, int32_t row, int32_t column, size_t cell)
        {
            const MaxCell &m = m_maxima.cells[cell];
            AppendMeshCode(text, row, column);
            const int8_t s = static_cast<int8_t>(m.sourceAtMaxDepth);
            if (s < 0)
            {
                AppendValue(text, ground.cells[cell].elevation + m.maxDepth);
                AppendDuration(text, m);
            }
            else
            {
                // Source 2 at row 10, column 7 leads to row 9, column 8. A source outside 1 to 8
                // gives -1 on purpose, so that the range test below catches it together with
                // neighbours beyond the grid edge.
                const int64_t r = s >= 1 && s <= 8 ? int64_t(row) + kSourceStep[s][1] : -1;
                const int64_t c = s >= 1 && s <= 8 ? int64_t(column) + kSourceStep[s][0] : -1;
                if (r < 0 || r >= ground.rows || c < 0 || c >= ground.columns)
                {
                    // Without a neighbour to take from, the level is -1 and the duration empty.
                    AppendValue(text, -1);
                    text += ',';
                }
                else
                {
                    const size_t k = size_t(r) * size_t(ground.columns) + size_t(c);
                    AppendValue(text, ground.cells[k].elevation + m_maxima.cells[k].maxDepth);
                    AppendDuration(text, m_maxima.cells[k]);
                }
            }
            text += ',';
            pvx_number::AppendInteger(text, MappedSource(m.sourceAtMaxDepth));
        },
        false);
}

// Joins the fine list of the MAXALL export with the coarse list just written. The coarse records
// with a non-zero flag go into a map by mesh code; then the fine list is copied line by line, and
// an interpolated cell whose coarse mesh is in the map takes over its level and flag. Everything
// else passes through unchanged.
int32_t CExportCSV::MergeInterpolation()
{
    const ORVA::pathname infoPath = m_csvFolder + L"Maxall_InterpInfo25m.csv";
    const ORVA::pathname listPath = m_csvFolder + L"Maxall_Interpolated.tmp";
    const ORVA::pathname outPath = m_csvFolder + L"Maxall_Interpolated.csv";
    std::map<ORVA::CStringW, std::pair<ORVA::CStringW, ORVA::CStringW>, TextLess> coarse;
    std::vector<ORVA::CStringW> fields;
    {
        ORVA::csv_file_reader info;
        if (!info.open(ORVA::text_encoding::ansi, infoPath, false, -1))
        {
            PvxLogMessage(ORVA::syslog_error, msg::openFileFailed, infoPath.c_str());
            return result::openLog;
        }
        // The three header lines are skipped; the field counts are checked before any field is used.
        for (int64_t line = 1; info.get_fields(fields); ++line)
            if (line >= 4 && MergeField(fields, 3))
                coarse[fields[0]] = {fields[1], fields[3]};
    }
    ORVA::csv_file_reader list;
    if (!list.open(ORVA::text_encoding::ansi, listPath, false, -1))
    {
        PvxLogMessage(ORVA::syslog_error, msg::openFileFailed, listPath.c_str());
        return result::openLog;
    }
    ORVA::stdio_file_ex out;
    if (!out.open(outPath, L"w"))
    {
        PvxLogMessage(ORVA::syslog_error, msg::createOutputFileFailed, outPath.c_str());
        return result::createOutput;
    }
    bool written = true;
    ORVA::CStringW text;
    for (int64_t line = 1; list.get_fields(fields); ++line)
    {
        // The three header lines fail this test and are copied as they are. Their cell count stays
        // right because each line read gives one line written.
        if (line >= 4 && MergeField(fields, 4))
        {
            const auto found = coarse.find(fields[1]);
            if (found != coarse.end())
            {
                // Both fields come from the same coarse record, so level and flag keep describing
                // the same source. The index 4 is known to exist from MergeField, which covers 1
                // and 2 as well.
                fields[2] = found->second.first;
                fields[4] = found->second.second;
            }
        }
        text.Empty();
        for (size_t k = 0; k < fields.size(); ++k)
        {
            if (k > 0)
                text.AppendChar(L',');
            text += fields[k];
        }
        text.AppendChar(L'\n');
        written = out.wprintf(L"%s", text.GetString()) >= 0 && written;
    }
    list.close();
    // A cut list would pass for the whole one: the .tmp, the only complete source, stays then.
    if (const int32_t code = CloseFile(out, outPath, written))
        return code;
    listPath.delete_file();
    return result::success;
}
