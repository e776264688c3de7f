// OGC well-known text of coordinate systems (the first version of the grammar, in the flavour with
// "GCS_" and "D_" names), as found in the ".prj" file beside a shapefile: the clauses as plain
// values, reading and writing, presets for the kernel's coordinate systems and recognition of
// them. Only GEOGCS and PROJCS are supported, and only the JGD2000, Tokyo and UTM systems are
// recognised; recognition compares numbers, never names.
//
// Writing puts every clause on one line without blanks, numbers as "%.16g" with ".0" added to a
// number that has neither a point nor an exponent. Reading stops at the first unexpected token;
// the grammar has a fixed depth and every token is read once, so no file can make it recurse or
// loop. One object is used by one thread at a time.
#pragma once

#include "orva/geometry/coordinate_system.h"

#include <orva/string_type.h>

#include <cstdio>
#include <vector>

namespace ORVA
{
class pathname;

namespace OGC::WKT
{

struct AUTHORITY
{
    CStringA name;
    CStringA code;

    bool empty() const { return name.IsEmpty() && code.IsEmpty(); }
    // An empty clause is skipped unless write_empty is set.
    void save(std::FILE *f, bool comma, bool write_empty) const;
};

struct AXIS
{
    CStringA name;
    CStringA orientation;

    bool empty() const { return name.IsEmpty() && orientation.IsEmpty(); }
    void save(std::FILE *f, bool comma) const;
    // The axis is empty, or its name and orientation are, ignoring case, these.
    bool is_lon_geogcs_default() const; // "Lon", "EAST"
    bool is_lat_geogcs_default() const; // "Lat", "NORTH"
    bool is_x_projcs_default() const;   // "X", "EAST"
    bool is_y_projcs_default() const;   // "Y", "NORTH"
};

// The seven datum-shift parameters in the order read; all 0 means absent.
struct TOWGS84
{
    double values[7] = {0, 0, 0, 0, 0, 0, 0};

    bool empty() const;
    void save(std::FILE *f, bool comma, bool write_empty) const;
};

struct SPHEROID
{
    CStringA name;
    double semi_major_axis = 0;
    double inverse_flattening = 0;
    AUTHORITY authority;

    void save(std::FILE *f, bool comma) const;
    // Within 1 m of the axis and 0.001 of the inverse flattening.
    bool is_GRS80() const;
    bool is_BESSEL() const;
    void init_GRS80(const char *spheroid_name);
    void init_BESSEL(const char *spheroid_name);
};

struct DATUM
{
    CStringA name;
    SPHEROID spheroid;
    TOWGS84 towgs84;
    AUTHORITY authority;

    void save(std::FILE *f, bool comma) const;
    // The spheroid's test, with no datum shift.
    bool is_GRS80() const;
    bool is_BESSEL() const;
    void init_GRS80(const char *datum_name, const char *spheroid_name);
    void init_BESSEL(const char *datum_name, const char *spheroid_name);
};

struct PRIMEM
{
    CStringA name;
    double longitude = 0;
    AUTHORITY authority;

    void save(std::FILE *f, bool comma) const;
    void init_greenwich();
};

struct UNIT
{
    CStringA name;
    double factor = 0;
    AUTHORITY authority;

    void save(std::FILE *f, bool comma) const;
    bool is_degree() const; // within 1e-5 of 0.01745329
    bool is_meter() const;  // exactly 1
    void init_degree();
    void init_meter();
};

struct GEOGCS
{
    CStringA name;
    DATUM datum;
    PRIMEM primem;
    UNIT unit; // angular
    AXIS axis1;
    AXIS axis2;
    AUTHORITY authority;

    void save(std::FILE *f, bool comma) const;
    // The datum's test, the Greenwich meridian, degrees, and longitude/latitude axes in either
    // order.
    bool is_GRS80() const;
    bool is_BESSEL() const;
    void init_GRS80(const char *system_name, const char *datum_name, const char *spheroid_name);
    void init_BESSEL(const char *system_name, const char *datum_name, const char *spheroid_name);
};

struct PROJECTION
{
    CStringA name;
    AUTHORITY authority;

    void save(std::FILE *f, bool comma) const;
    bool is_transverse_mercator() const;
    void init_transverse_mercator();
};

struct PARAMETER
{
    CStringA name;
    double value = 0;

    PARAMETER() = default;
    PARAMETER(const char *parameter_name, double parameter_value) : name(parameter_name), value(parameter_value) {}
    void save(std::FILE *f, bool comma) const;
};

struct PROJCS
{
    struct Parameters
    {
        double false_easting = 0;
        double false_northing = 0;
        double central_meridian = 0;
        double latitude_of_origin = 0;
        double scale_factor = 0;
    };

    CStringA name;
    GEOGCS geogcs;
    PROJECTION projection;
    std::vector<PARAMETER> parameters; // in file order
    UNIT unit;                         // linear
    AXIS axis1;
    AXIS axis2;
    AUTHORITY authority;

    void save(std::FILE *f) const;
    // The five known parameters by name, ignoring case; a later duplicate wins, missing ones are 0.
    void parse_parameters(Parameters &out) const;
    // Appends False_Easting, False_Northing, Central_Meridian, Scale_Factor, Latitude_Of_Origin.
    void init_parameters(const Parameters &in);
    // The presets of the Japan plane zones (kinds 2 and 3) and of UTM (kinds 4 and 5); false for
    // a zone out of range.
    bool init_Japan(const ::ORVA::CoordinateSystem &cs);
    bool init_UTM(const ::ORVA::CoordinateSystem &cs);
    // The kernel system these describe; type -1, zone 0 when they describe none.
    ::ORVA::CoordinateSystem is_Japan() const;
    ::ORVA::CoordinateSystem is_UTM() const;
};

class CoordinateSystem
{
public:
    enum kind_type : int32_t
    {
        kind_empty = 0,
        kind_geographic = 1,
        kind_projected = 2,
    };

    CoordinateSystem() = default;
    // The preset of the kernel system; empty for a kind outside 0-5 or a zone out of range.
    explicit CoordinateSystem(const ::ORVA::CoordinateSystem &cs);

    // Reads a file or a web address. True when the whole text is one GEOGCS or PROJCS clause
    // followed only by white space; on false the kind stays, while the clauses may be partly
    // filled. Parameters are appended, so load a fresh object.
    bool load(const pathname &path);
    // Writes the clause on one line without a line end; false for an empty description or when
    // the file cannot be written.
    bool save(const pathname &path) const;
    ::ORVA::CoordinateSystem detect_type() const;

    int32_t kind = kind_empty;
    GEOGCS geogcs;
    PROJCS projcs;
};

} // namespace OGC::WKT
} // namespace ORVA
