// The MCC writer: options, folders, the two passes over the source and the files of the folder.
#include <pvx/angle_units.h>
#include <pvx/export_mcc.h>
#include <pvx/input_mcc.h>
#include <pvx/pvxexport_messages.h>

#include <orva/find_file.h>
#include <orva/format.h>
#include <orva/profile.h>

#include <cmath>
#include <cwchar>

namespace msg = pvxexport_msg;
namespace result = pvxexport_result;

namespace
{
using pvx_angles::kDegreesPerRadian;

// Whether the name ends in ".dat" in any letter case.
bool IsDatFile(const wchar_t *name)
{
    // The length test comes first because the comparison starts four characters before the
    // terminator; a shorter name would put that pointer before its first character. The
    // four-character name ".dat" itself passes.
    const size_t length = std::wcslen(name);
    return length >= 4 && ORVA::pathname::compare(name + length - 4, L".dat") == 0;
}

// A value of three decimals that shows as zero is written without its sign: the reader takes
// "-0.000" for +0, so a folder read and written again would otherwise differ from the first.
double ShownValue(double value)
{
    // The limit is half of the last printed place. For example -0.0004 becomes 0.0 and prints
    // "0.000", while -0.0006 is kept and prints "-0.001".
    return std::fabs(value) < 0.0005 ? 0.0 : value;
}

// A velocity as "%10.3f"; a velocity without data stays blank, which reads back as no data.
void AppendVelocity(ORVA::CStringW &line, float value)
{
    // The comparison is exact, so only the marker value itself counts as no data and a true
    // velocity of 0 still prints as "0.000". The ten blanks keep the following column in its
    // place.
    if (value == kNoVelocity)
        line.AppendFormat(L"%10s", L"");
    else
        line.AppendFormat(L"%10.3f", ShownValue(value));
}

// A fall time of "maxvalue_2D.dat": 0 when the depth never fell.
double FallTime(int32_t time)
{
    return time > 0 ? double(time) : 0.0;
}
} // namespace

CExportMCC::CExportMCC(CInputBase &reader, CConvContext &context) : CExportBase(reader, context) {}

CExportMCC::~CExportMCC() = default;

ORVA::CStringW &CExportMCC::GetOptions(ORVA::CStringW &options, LongOptions &longOptions)
{
    CExportBase::GetOptions(options, longOptions);
    // The colon gives 'F' an argument, which OnOption fetches from the parser; the other four
    // letters are plain switches. A letter added here needs a case in OnOption, or it goes on to
    // the base class.
    options += L"F:acur";
    return options;
}

int32_t CExportMCC::OnOption(ORVA::CGetOptions &parser, int32_t option)
{
    switch (option)
    {
    case L'F':
        m_dangerZoneFolder = parser.GetArgument() != nullptr ? parser.GetArgument() : L"";
        m_dangerZoneFolder.slash_to_backsl();
        return result::success;
    case L'a':
        m_allCells = true;
        return result::success;
    case L'c':
        m_flagColumn = true;
        return result::success;
    case L'u':
        m_velocityColumns = true;
        return result::success;
    case L'r':
        m_onlyFlooded = true;
        return result::success;
    default:
        return CExportBase::OnOption(parser, option);
    }
}

int32_t CExportMCC::Prepare()
{
    // The folder's files have fixed names; the base's name checks only need one.
    m_outputName = L"dummy";
    // A code other than 0 means stop. The same test guards each later step, so the first failure
    // is the one the caller gets.
    if (const int32_t code = CExportBase::Prepare())
        return code;
    // A mesh size asked of a log reader that the folder cannot hold would write a "CELLSIZE" that
    // no reader of the folder takes: refused before anything is written.
    const MeshCode &mesh = m_reader.grid.meshCode;
    if (!m_reader.grid.native && mesh.kind != 0 && !MccHoldsMeshSize(mesh.size))
    {
        PvxLogMessage(ORVA::syslog_error, msg::invalidDivCount,
                      ORVA::format_fixed_string(L"%d", mesh.size).GetString());
        return result::usage;
    }
    // Without the 'F' option both sets of files share the output folder, and MakeOutputFolder
    // below is then called twice for the same path.
    if (m_dangerZoneFolder.empty())
        m_dangerZoneFolder = m_outputFolder;
    // File names are simply appended to this path, as in WriteProfiles, so it has to end in a
    // separator.
    m_dangerZoneFolder.append_sepchar(L'\\');
    if (const int32_t code = MakeOutputFolder(m_outputFolder))
        return code;
    return MakeOutputFolder(m_dangerZoneFolder);
}

int32_t CExportMCC::Export()
{
    if (const int32_t code = Context().StartWatcher())
        return code;
    // The second argument is the one CExportNC fills with its seconds option. It is false here
    // because WriteTimeFile puts the times into names that end in "min.dat".
    if (const int32_t code = m_reader.Open(false, false))
        return code;
    // Old files go only after the source has opened, so a source that cannot be opened leaves the
    // previous contents of the folder alone.
    RemoveOldFiles();
    if (const int32_t code = WriteProfiles())
        return code;
    // The maxima start afresh for each export: one default cell for every ground cell, and the
    // time and step markers at their start values. ReadFirst and the first pass then work on this
    // state, so it must be set before them.
    m_maxima.lastTime = -1;
    m_maxima.lastStep = 1;
    m_maxima.Resize(m_reader.groundGrid.rows, m_reader.groundGrid.columns, MaxCell{});
    m_values = ValueGrid{};
    if (const int32_t code = m_reader.ReadFirst(m_values, m_maxima))
        return code;

    const std::vector<int32_t> &times = m_reader.outputTimes;
    const auto count = static_cast<int64_t>(times.size());
    // Each output time is read twice, once for the maxima and once to write its file. With 10
    // times the total is 20; the first pass reports steps 0 to 9 and the second 10 to 19.
    if (const int32_t code = Context().SetTotal(2 * count))
        return code;
    for (int64_t i = 0; i < count; ++i)
    {
        if (const int32_t code = Context().ReportStep(i))
            return code;
        if (const int32_t code = m_reader.ReadStep(static_cast<int32_t>(i), m_values, m_maxima))
            return code;
    }
    if (const int32_t code = m_reader.ReadFinal(m_maxima))
        return code;
    // The order matters from here on. WriteDomain needs the finished maxima to leave out cells
    // that were never flooded, and it hands out the mesh ids by which the maximum file and the
    // time files choose and name their cells.
    if (const int32_t code = WriteDomain())
        return code;
    if (const int32_t code = WriteMaxValues())
        return code;
    if (const int32_t code = WriteDangerZones())
        return code;
    // The time steps are read again instead of being kept in memory, so one value grid is enough
    // for any number of output times. The maxima files are already written, so what this reading
    // does to m_maxima no longer reaches them.
    for (int64_t j = 0; j < count; ++j)
    {
        if (const int32_t code = Context().ReportStep(count + j))
            return code;
        if (const int32_t code = m_reader.ReadStep(static_cast<int32_t>(j), m_values, m_maxima))
            return code;
        if (const int32_t code = WriteTimeFile(static_cast<size_t>(j)))
            return code;
    }
    return result::success;
}

void CExportMCC::RemoveOldFiles()
{
    ORVA::find_dir entries;
    for (bool found = entries.find_first(m_outputFolder.c_str(), L"*"); found; found = entries.find_next())
    {
        // Only plain files directly in the folder qualify: directories, links and names without
        // the ".dat" ending are passed over, so "bp.ini" stays. A file that cannot be deleted is
        // skipped without an error, and the export goes on.
        if (entries.is_dots() || entries.is_directory() || entries.is_link() ||
            !IsDatFile(entries.get_filename()))
            continue;
        const ORVA::pathname path = entries.get_pathname();
        if (path.is_regular_file() && path.delete_file() && Context().Verbose())
            PvxLogMessage(ORVA::syslog_info, msg::fileRemoved, path.c_str());
    }
}

int32_t CExportMCC::WriteProfiles()
{
    const CInputBase &in = m_reader;
    const ORVA::pathname location = m_dangerZoneFolder + L"location.ini";
    static constexpr const wchar_t *kLocation = L"Location";
    const wchar_t *file = location.c_str();
    // The chain stops at the first entry that fails, and one error then stands for the whole file.
    // Corners are turned from radians into degrees. CELLSIZE is 1000 divided by the mesh size, so
    // a size of 40 gives 25.
    bool written =
        ORVA::WriteLocalProfileDouble(file, kLocation, L"XLLCORNER", in.grid.box.west * kDegreesPerRadian) &&
        ORVA::WriteLocalProfileDouble(file, kLocation, L"YLLCORNER", in.grid.box.south * kDegreesPerRadian) &&
        ORVA::WriteLocalProfileInt(file, kLocation, L"NCOLS", in.groundGrid.columns) &&
        ORVA::WriteLocalProfileInt(file, kLocation, L"NROWS", in.groundGrid.rows) &&
        ORVA::WriteLocalProfileDouble(file, kLocation, L"CELLSIZE", 1000.0 / in.grid.meshCode.size);
    if (!written)
    {
        PvxLogMessage(ORVA::syslog_error, msg::createOutputFileFailed, file);
        return result::createOutput;
    }
    if (Context().Verbose())
        PvxLogMessage(ORVA::syslog_info, msg::fileSaved, file);

    // This file belongs to the output folder, while "location.ini" went to the danger zone folder;
    // with the 'F' option the two can differ. The pointer in "file" now moves on to the new path,
    // whose object lives until the method returns.
    const ORVA::pathname breach = m_outputFolder + L"bp.ini";
    static constexpr const wchar_t *kBreach = L"BP";
    file = breach.c_str();
    written =
        ORVA::WriteLocalProfileDouble(file, kBreach, L"破堤点座標_緯度",
                                      in.eventPosition.latitude * kDegreesPerRadian) &&
        ORVA::WriteLocalProfileDouble(file, kBreach, L"破堤点座標_経度",
                                      in.eventPosition.longitude * kDegreesPerRadian) &&
        ORVA::WriteLocalProfileString(file, kBreach, L"名称_basename", in.seriesTitle.GetString()) &&
        ORVA::WriteLocalProfileString(file, kBreach, L"レイヤー名_basename", in.eventCode.GetString()) &&
        ORVA::WriteLocalProfileString(file, kBreach, L"breakpoint_position_name",
                                      in.eventTitle.GetString()) &&
        ORVA::WriteLocalProfileInt(file, kBreach, L"シンボルマーク番号", 1);
    if (!written)
    {
        PvxLogMessage(ORVA::syslog_error, msg::createOutputFileFailed, file);
        return result::createOutput;
    }
    if (Context().Verbose())
        PvxLogMessage(ORVA::syslog_info, msg::fileSaved, file);
    return result::success;
}

int32_t CExportMCC::EachRowFromNorth(const std::function<void(int32_t row)> &write) const
{
    // Rows are numbered from the south, but the files list the northern row first. For 3 rows the
    // callback gets 2, 1 and 0. A grid without rows makes no call and succeeds.
    const int32_t rows = m_reader.groundGrid.rows;
    for (int32_t north = 0; north < rows; ++north)
    {
        // The abort state is asked once per row, so that a large grid can be stopped in the middle
        // of a file. The callers return this code without calling Close, so no "saved" message
        // appears for a partial file.
        if (const int32_t code = Context().AbortCode())
            return code; // the stream closes with its object; the partial file stays
        write(rows - 1 - north);
    }
    return result::success;
}

int32_t CExportMCC::Create(ORVA::stdio_file_ex &out, const ORVA::pathname &path)
{
    if (out.open(path, L"w"))
        return result::success;
    PvxLogMessage(ORVA::syslog_error, msg::createOutputFileFailed, path.c_str());
    return result::createOutput;
}

int32_t CExportMCC::Close(ORVA::stdio_file_ex &out, const ORVA::pathname &path, bool written)
{
    // The close stands first so that it runs even when an earlier write failed. Its own result
    // counts too, because buffered text may reach the disk only at this point.
    if (!out.close() || !written)
    {
        PvxLogMessage(ORVA::syslog_error, msg::saveOutputFileFailed, path.c_str());
        return result::writeOutput;
    }
    if (Context().Verbose())
        PvxLogMessage(ORVA::syslog_info, msg::fileSaved, path.c_str());
    return result::success;
}

int32_t CExportMCC::WriteDomain()
{
    const GroundGrid &ground = m_reader.groundGrid;
    // An id of -1 marks a cell that the folder does not list. All cells start that way, and the
    // loop below overwrites the listed ones.
    m_meshIds.assign(ground.CellCount(), -1);
    const ORVA::pathname path = m_outputFolder + L"domain.dat";
    ORVA::stdio_file_ex out;
    if (const int32_t code = Create(out, path))
        return code;
    bool written = true;
    int32_t next = 1;
    ORVA::CStringW line;
    const int32_t code = EachRowFromNorth(
        [&](int32_t row)
        {
            for (int32_t column = 0; column < ground.columns; ++column)
            {
                const float elevation = ground.At(row, column).elevation;
                // A cell is skipped if it has no ground or, with the 'r' option, if it never had a
                // depth, which a negative maximum shows. With the 'a' option it is still listed,
                // at elevation 0 and with 0 in the flag column.
                const bool skipped =
                    elevation == kNoGround || (m_onlyFlooded && m_maxima.At(row, column).maxDepth < 0);
                if (skipped && !m_allCells)
                    continue;
                // Ids count from 1 without gaps in the order of the lines, but are stored by the
                // row number from the south. With 2 rows of 3 listed cells, the northern row 1
                // gets ids 1 to 3 in slots 3 to 5, and row 0 gets 4 to 6 in slots 0 to 2.
                const int32_t id = next++;
                m_meshIds[size_t(row) * size_t(ground.columns) + size_t(column)] = id;
                // Column and row are printed from 1, the row counted from the north: of 5 rows,
                // row 4 prints as 1 and row 0 as 5.
                line.Format(L"%10d%10u%10u%10.3f", id, uint32_t(column + 1), uint32_t(ground.rows - row),
                            skipped ? 0.0 : ShownValue(elevation));
                if (m_flagColumn)
                    line.AppendFormat(L"%10d", skipped ? 0 : 1);
                line.AppendChar(L'\n');
                // The write comes before "&& written" so that it is always carried out, while a
                // failure on any earlier line is still remembered for Close.
                written = out.wprintf(L"%s", line.GetString()) >= 0 && written;
            }
        });
    return code != 0 ? code : Close(out, path, written);
}

int32_t CExportMCC::WriteTimeFile(size_t step)
{
    const GroundGrid &ground = m_reader.groundGrid;
    ORVA::pathname path;
    // The time is padded to at least four digits: 60 gives "0060min.dat", and 12345 keeps its five
    // digits.
    path.format(L"%s%04dmin.dat", m_outputFolder.c_str(), m_reader.outputTimes[step]);
    // Only cells with a mesh id are listed; a cell beyond the value grid has no data.
    const auto depthAt = [this, &ground](int32_t row, int32_t column)
    {
        const size_t cell = size_t(row) * size_t(ground.columns) + size_t(column);
        return cell < m_values.cells.size() ? m_values.cells[cell].depth : -1.0f;
    };
    // The number of lines stands at the head of the file, so it is counted before anything is
    // written. This condition has to choose the same cells as the loop that writes them; changing
    // one without the other makes the head disagree with the lines.
    size_t count = 0;
    for (int32_t row = 0; row < ground.rows; ++row)
        for (int32_t column = 0; column < ground.columns; ++column)
            if (MeshId(row, column) > 0 && (m_allCells || depthAt(row, column) >= 0))
                ++count;

    ORVA::stdio_file_ex out;
    if (const int32_t code = Create(out, path))
        return code;
    // The head is an empty line followed by the count. "%Iu" is the Microsoft format for a size_t.
    bool written = out.wprintf(L"\n%10Iu\n", count) >= 0;
    ORVA::CStringW line;
    const int32_t code = EachRowFromNorth(
        [&](int32_t row)
        {
            for (int32_t column = 0; column < ground.columns; ++column)
            {
                const int32_t id = MeshId(row, column);
                if (id < 0)
                    continue;
                const float elevation = ground.At(row, column).elevation;
                const double groundValue = elevation == kNoGround ? 0.0 : double(elevation);
                ValueCell value;
                // The depth test also proves that the cell lies inside the value grid, so it must
                // come before the access. With the 'a' option a dry cell is shown with depth 0,
                // its level at the ground and no motion.
                if (depthAt(row, column) >= 0)
                    value = m_values.At(row, column);
                else if (m_allCells)
                    value = ValueCell{0, float(groundValue), 0, 0, 255};
                else
                    continue;
                line.Format(L"%10d%10.3f%10.3f%10.3f", id, ShownValue(groundValue), double(value.depth),
                            ShownValue(value.level));
                AppendVelocity(line, value.u);
                AppendVelocity(line, value.v);
                line.AppendChar(L'\n');
                written = out.wprintf(L"%s", line.GetString()) >= 0 && written;
            }
        });
    return code != 0 ? code : Close(out, path, written);
}

int32_t CExportMCC::WriteMaxValues()
{
    const GroundGrid &ground = m_reader.groundGrid;
    const ORVA::pathname path = m_outputFolder + L"maxvalue_2D.dat";
    ORVA::stdio_file_ex out;
    if (const int32_t code = Create(out, path))
        return code;
    ORVA::CStringW line;
    // The first title is blank because it stands over the mesh ids. The other ten must keep the
    // order in which the values are appended below.
    for (const wchar_t *title : {L"", L"Hmax", L"UVmax", L"HUV2max", L"tst", L"tmax", L"t50cm", L"t30cm",
                                 L"t5cm", L"t1cm", L"t50cm_ela"})
        line.AppendFormat(L"%10s", title);
    if (m_velocityColumns)
        line.AppendFormat(L"%10s%10s", L"umax", L"vmax");
    line.AppendChar(L'\n');
    bool written = out.wprintf(L"%s", line.GetString()) >= 0;
    const int32_t code = EachRowFromNorth(
        [&](int32_t row)
        {
            for (int32_t column = 0; column < ground.columns; ++column)
            {
                const int32_t id = MeshId(row, column);
                const MaxCell &m = m_maxima.At(row, column);
                if (id < 0 || (m.maxDepth < 0 && !m_allCells))
                    continue;
                line.Format(L"%10d", id);
                // This branch is reached only with the 'a' option. The three columns of three
                // decimals and seven of one decimal match the ten titles after the id.
                if (m.maxDepth < 0)
                {
                    line.AppendFormat(L"%10.3f%10.3f%10.3f", 0.0, 0.0, 0.0);
                    for (int k = 0; k < 7; ++k)
                        line.AppendFormat(L"%10.1f", 0.0);
                    if (m_velocityColumns)
                        line.AppendFormat(L"%10.3f%10.3f", 0.0, 0.0);
                }
                else
                {
                    line.AppendFormat(L"%10.3f%10.3f%10.3f%10.1f%10.1f", double(m.maxDepth),
                                      double(m.maxSpeed), 0.0, double(m.firstTime), double(m.timeOfMaxDepth));
                    for (int32_t fall : m.fall)
                        line.AppendFormat(L"%10.1f", FallTime(fall));
                    // The duration is the fall time less the rise time of the first threshold, so
                    // a rise at 30 and a fall at 150 give 120.0. A negative rise means that the
                    // threshold was never reached. The subtraction is done in 64 bits so that it
                    // cannot overflow.
                    line.AppendFormat(L"%10.1f",
                                      m.rise[0] < 0 ? 0.0 : double(int64_t(m.fall[0]) - m.rise[0]));
                    if (m_velocityColumns)
                    {
                        AppendVelocity(line, m.uAtMaxSpeed);
                        AppendVelocity(line, m.vAtMaxSpeed);
                    }
                }
                line.AppendChar(L'\n');
                written = out.wprintf(L"%s", line.GetString()) >= 0 && written;
            }
        });
    return code != 0 ? code : Close(out, path, written);
}

int32_t CExportMCC::WriteDangerZones()
{
    const GroundGrid &ground = m_reader.groundGrid;
    const GridDescriptor &grid = m_reader.grid;
    const ORVA::pathname path = m_outputFolder + L"DZone.asc";
    ORVA::stdio_file_ex out;
    if (const int32_t code = Create(out, path))
        return code;
    // Corners and cell steps are in degrees with up to 15 significant digits. The flags below are
    // printed as unsigned numbers, so no cell can read as the -1 declared for missing data.
    bool written =
        out.wprintf(
            L"NCOLS %u\nNROWS %u\nXLLCORNER %.*g\nYLLCORNER %.*g\nDX %.*g\nDY %.*g\nNODATA_VALUE -1\n",
            uint32_t(ground.columns), uint32_t(ground.rows), 15, grid.box.west * kDegreesPerRadian, 15,
            grid.box.south * kDegreesPerRadian, 15, grid.deltaLongitude * kDegreesPerRadian, 15,
            grid.deltaLatitude * kDegreesPerRadian) >= 0;
    ORVA::CStringW line;
    const int32_t code = EachRowFromNorth(
        [&](int32_t row)
        {
            line.Empty();
            // Every cell gets a value, whether or not it has a mesh id, because a value's place in
            // the grid follows only from its position in the text.
            for (int32_t column = 0; column < ground.columns; ++column)
                line.AppendFormat(column == 0 ? L"%u" : L" %u", uint32_t(m_maxima.At(row, column).flags));
            line.AppendChar(L'\n');
            written = out.wprintf(L"%s", line.GetString()) >= 0 && written;
        });
    return code != 0 ? code : Close(out, path, written);
}
