// The settings of one calculation besides the project: files and folders, logs, resolutions, time
// limits, the real-time observation inputs, the land-use parameter tables and the three-layer
// infiltration parameters. Filled in three layers, each over the one before: the defaults, the
// settings file (root "pluvixSettings") and the command-line options; then validated and
// completed once, and only read from then on.
#pragma once

#include <orva/get_options.h>
#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/systime.h>
#include <orva/xml_configuration.h>

#include <cstdint>
#include <vector>

// The codes of the command-line options: the letter of those with a short form, 256 and up for
// the long-only ones, in the order of the option table.
namespace pvxsolve_opt
{
enum : int32_t
{
    configFile = 'c',
    dataset = 'd',
    version = 'v',
    help = 'h',
    dataFolder = 256,
    appLogPrefix = 'l',
    appLogFolder = 'L',
    simLogFileName = 'o',
    simLogFolder = 'O',
    terrainCacheFolder = 257,
    sourceLogFolder = 258,
    logInterval = 'I',
    calcTime = 't',
    meshSize = 'm',
    calcLimitMinutes = 259,
    terrainResolution = 'r',
    terrainResolutionX = 260,
    terrainResolutionY = 261,
    timestep = 262,
    parentProcessId = 263,
    abortEventHandle = 264,
    resumeEventHandle = 265,
    drawingEventHandle = 266,
    noBuffering = 267,
    invokeDebugger = 268,
    saveProject = 269,
    referenceTime = 270,
    forecastHours = 271,
    alertFile = 272,
    nerimFolder = 273,
    nerimHours = 274,
    workDataFolder = 275,
    pladuFolder = 276,
    geojson = 277,
    localSyslog = 278,
};
} // namespace pvxsolve_opt

// The parameters of one land-use class.
struct CLanduseParam
{
    double roughness;
    double buildingCoverage;
    double sewageAbility;
    double effectiveTime;
    double initialAbstraction;
    double channelRoughness;
    bool isSoil;
};

// The parameter table of one class set, indexed by class number.
class CLanduseParams
{
public:
    CLanduseParams(const std::vector<CLanduseParam> &builtin, int32_t kind);

    // Reads the child elements "landuse" of the section element in document order: the record of
    // each valid "index" takes every attribute that is present and in its accepted range.
    void Load(const ORVA::xml::CConfiguration &document, const wchar_t *section);

    std::vector<CLanduseParam> current;
    std::vector<CLanduseParam> builtin;
    int32_t kind;
    bool flag = false;
};

// The built-in tables: 17 land-use classes and 25 GLCC classes.
const std::vector<CLanduseParam> &BuiltinLanduseTable();
const std::vector<CLanduseParam> &BuiltinGlccTable();

// The observation area's corners in arc seconds.
struct CPvxNerimArea
{
    uint32_t swLatitude = 0;
    uint32_t swLongitude = 0;
    uint32_t neLatitude = 0;
    uint32_t neLongitude = 0;
};

class CPvxCalcSettings
{
public:
    // calcTime until it is set.
    static constexpr uint32_t kCalcTimeUnset = 4294967295u;

    CPvxCalcSettings();

    // Reads the settings file; false, with "<file>: <line>: <column>: <reason>" logged, when it
    // cannot be loaded or its root is not "pluvixSettings". A value that the matching command-line
    // option would refuse is refused too, with "<file>: <element>: <the option's message>" logged,
    // false and *valueRefused set; nothing is taken from the file then.
    bool LoadFile(const ORVA::pathname &path, bool *valueRefused = nullptr);
    // Applies one option of the command line (its code and the parser's current argument); false
    // for an option it does not know or a refused value, whose message is logged.
    bool ApplyOption(int32_t option, const ORVA::CGetOptions &parser);
    // Checks and completes the record; every failed check is logged.
    bool Validate();
    // Splits a file name that carries a folder: the folder becomes everything before the name's
    // last separator (resolved against the folder given), the name the rest; the folder then
    // ends in '\' unless it is empty.
    static void ResolveFileName(ORVA::pathname &folder, ORVA::CStringW &fileName);

    ORVA::pathname dataSet;
    ORVA::pathname projectFileName;
    ORVA::pathname outputFileName;
    ORVA::pathname dataFolder;
    ORVA::pathname workDataFolder;
    ORVA::CStringW appLogPrefix;
    ORVA::CStringW appLogFileName;
    ORVA::pathname appLogFolder;
    int32_t appLogPurgeDays;
    ORVA::CStringW simLogFileName;
    ORVA::pathname simLogFolder;
    ORVA::pathname terrainCacheFolder;
    ORVA::pathname sourceLogFolder;
    ORVA::pathname alertFileName;
    ORVA::pathname pladuFolder;
    int32_t logInterval;
    uint32_t calcTime;
    float meshSize;
    float terrainResolX;
    float terrainResolY;
    int32_t calcLimitMinutes;
    bool calcInitialState;
    bool fromRivora;
    ORVA::pathname nerimFolder;
    ORVA::pathname radarFolder;
    ORVA::systime referenceTime; // invalid until set
    uint32_t nHours;
    uint32_t forecastHours;
    CPvxNerimArea area;
    bool watershedDelineation;
    CLanduseParams landuse;
    CLanduseParams glcc;
    const unsigned char *translateTable;
    int translateTableSize;
    double layer1Depth;
    double coefPermeability21;
    double layer2Depth;
    double layer2CoefPermeability;
    double layer3Ebot;
    float extraPrecip;
    int32_t extraHours;
    float timestep;
    bool useLocalSysLog;
    ORVA::pathname geojson;
};
