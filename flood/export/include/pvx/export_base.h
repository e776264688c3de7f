// The writer side of pvxexport: the base of every writer that a reader feeds, with the options
// common to all writers, the option pass that joins the writer's and the reader's options, the
// checks and folders before an export, and the product kind that selects what is written.
//
// A writer is made on a reader and a conversion context and records itself in the reader; it
// refers to both and owns neither. Everything runs on the conversion thread.
#pragma once

#include <pvx/input_base.h>

#include <orva/get_options.h>
#include <orva/pathname.h>

#include <cstdint>
#include <vector>

// The product kinds: bit sets of the products a writer makes.
namespace product_kind
{
enum : int32_t
{
    perTimeDepth = 1,
    maxDepth = 2,
    perTimeSpeed = 4,
    maxSpeed = 8,
    duration = 16,
    longestDuration = 32,
    timeVariables = 64,
    dangerZones = 128,
    groundElevation = 256,
    timeDimension = 512,

    // The per-breach, per-time products of a simulation log or an MCC folder.
    perBreach = 863,
    // The maximum envelope of a maximum log.
    maxAll = 258,
    // The envelope with durations and danger zones (format version 4 or less), and without
    // danger zones (5 or more).
    maxAllTime = 170,
    maxAllTimeNoZones = 42,
};
} // namespace product_kind

// Results of the writers beyond those of the frame (pvxexport_result).
namespace export_result
{
enum : int32_t
{
    symbolMark = 6,
    createFolder = 35,
};
} // namespace export_result

class CExportBase : public CIOBase
{
public:
    CExportBase(CInputBase &reader, CConvContext &context);
    ~CExportBase() override;

    // "o:v$:#:g:t:"; no long option.
    ORVA::CStringW &GetOptions(ORVA::CStringW &options, LongOptions &longOptions) override;
    // The common writer options; every other option goes to the reader.
    int32_t OnOption(ORVA::CGetOptions &parser, int32_t option) override;
    // The reader's checks, then the output folder (with its trailing "\") and name. 0 or 4.
    virtual int32_t Prepare();
    // 0 here; the CSV writer keeps 1 to 4.
    virtual int32_t SetSymbolMark(int32_t mark);
    // Whether the reader may be given a mesh division count of 0 (the native grid).
    virtual bool AcceptsZeroDivision() const;
    // Whether the maximum-log reader offers its interpolation export.
    virtual bool SupportsInterpolationExport() const;
    virtual int32_t Export() = 0;

    // "MAXALL" (any case) selects kind 258, "MAXALL_TIME" kind 170 (42 from format version 5 on),
    // any other name is taken as it is with kind 863.
    void SetName(const wchar_t *name);
    // Creates the folder with its missing parents: 0, or 35 with key 35 logged.
    int32_t MakeOutputFolder(const ORVA::pathname &folder);

    CInputBase &Reader() const noexcept { return m_reader; }
    const ORVA::pathname &OutputName() const noexcept { return m_outputName; }
    const ORVA::pathname &OutputFolder() const noexcept { return m_outputFolder; }
    void SetOutputFolder(const ORVA::pathname &folder) { m_outputFolder = folder; }
    int32_t ProductKind() const noexcept { return m_productKind; }
    int32_t FormatVersion() const noexcept { return m_formatVersion; }
    void SetFormatVersion(int32_t version) noexcept { m_formatVersion = version; }
    double FloodWaterThreshold() const noexcept { return m_floodWaterThreshold; }
    int32_t ThresholdIndex() const noexcept { return m_thresholdIndex; }
    void SetFloodWaterThreshold(double threshold, int32_t index) noexcept
    {
        m_floodWaterThreshold = threshold;
        m_thresholdIndex = index;
    }

protected:
    CInputBase &m_reader;
    ORVA::pathname m_outputName;
    ORVA::pathname m_outputFolder;
    int32_t m_productKind = product_kind::perBreach;
    int32_t m_formatVersion = 3;
    double m_floodWaterThreshold = 0.5; // m
    int32_t m_thresholdIndex = 0;       // 0 for 0.5 m, 1 for 0.3 m
};

// The option pass of a reader-writer pair: argv[0] is the program, argv[1] the sub-command; the
// options from argv[2] on go to the writer first (which hands on what it does not know), the
// remaining arguments to the reader, and then the writer prepares. The result code.
int32_t ParseWriterOptions(CExportBase &writer, int argc, const wchar_t *const *argv);
