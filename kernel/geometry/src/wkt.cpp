// Well-known text: writing, the presets of the kernel's systems and their recognition.
#include "orva/geometry/wkt.h"

#include "orva/geometry/transverse_mercator.h"
#include "wkt_reader.h"

#include <orva/http_stdio_file.h>
#include <orva/pathname.h>
#include <orva/stdio_file.h>

#include <platform/text_format.h>

#include <cmath>
#include <cstring>

namespace ORVA::OGC::WKT
{

namespace
{
// Turns the library's coordinate-system type and zone into well-known text and back. The
// constructor fills a GEOGCS or a PROJCS from presets, and save() writes that tree from the outer
// clause inwards, in the order the parser demands. load() hands an open stream to detail::parse,
// which fills the same tree, and detect_type() then compares its numbers, not its system or datum
// names, with the presets. The kind field tells which of the two trees counts, so save() and
// detect_type() look at it before anything else.
constexpr double kGrs80Axis = 6378137.0, kGrs80InverseFlattening = 298.257222101;
constexpr double kBesselAxis = 6377397.155, kBesselInverseFlattening = 299.1528128;
// The factor that goes into the text, kept to 15 significant digits so that %.16g prints it just
// as it stands here. Origins are converted with the longer constant below.
constexpr double kDegree = 0.0174532925199433;
constexpr double kRadiansPerDegree = 0.017453292519943295;

bool same_text(const CStringA &a, const char *b)
{
    return a.CompareNoCase(b) == 0;
}

void put(std::FILE *f, const char *text)
{
    std::fputs(text, f);
}

// Whole values get ".0" so that the text stays a real number: read_number takes bare digits as a
// 32-bit count and would bring 5000000000 back as 4294967295. Thus 500000 becomes 500000.0, while
// 0.9996 and a form with an exponent such as 1e+20 are left as printed.
void put_number(std::FILE *f, double v)
{
    char text[64];
    platform::format_text(text, sizeof text, "%.16g", v);
    put(f, text);
    if (std::strchr(text, '.') == nullptr && std::strchr(text, 'e') == nullptr)
        put(f, ".0");
}

void put_string(std::FILE *f, const CStringA &s)
{
    std::fputc('"', f);
    put(f, s);
    std::fputc('"', f);
}

// The opening of a clause: an optional ",", the keyword, "[" and the quoted name.
void open_clause(std::FILE *f, bool comma, const char *keyword, const CStringA &name)
{
    // Only the outermost clause passes false; a nested one follows its parent's name and needs the
    // separator.
    if (comma)
        std::fputc(',', f);
    put(f, keyword);
    std::fputc('[', f);
    put_string(f, name);
}

void put_comma_number(std::FILE *f, double v)
{
    std::fputc(',', f);
    put_number(f, v);
}

void close_clause(std::FILE *f)
{
    std::fputc(']', f);
}

// Both axes are written, or neither.
void save_axes(std::FILE *f, const AXIS &a1, const AXIS &a2)
{
    // The parser refuses a single AXIS, so a lone one is dropped and the rest of the text stays
    // readable.
    if (a1.empty() || a2.empty())
        return;
    a1.save(f, true);
    a2.save(f, true);
}

bool near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

// An absent axis passes as well, because a text may leave the axes out. Name and orientation are
// compared without regard to case.
bool axis_is(const AXIS &a, const char *name, const char *orientation)
{
    return a.empty() || (same_text(a.name, name) && same_text(a.orientation, orientation));
}

// X and Y may come in either order. Two absent axes pass too, since each then counts as a match
// for both defaults.
bool projected_axes(const AXIS &a1, const AXIS &a2)
{
    return (a1.is_x_projcs_default() && a2.is_y_projcs_default()) ||
           (a1.is_y_projcs_default() && a2.is_x_projcs_default());
}

// The arguments go to a printf-style Format, so each must have the type its conversion asks for:
// callers cast the zone to int for %d and pass const char * for %s.
template <class... Args> CStringA format_name(const char *format, Args... args)
{
    CStringA text;
    text.Format(format, args...);
    return text;
}

// The datum words of the UTM presets, first match by hemisphere and zone; the long word, when
// there is one, names the geographic system and the datum.
struct utm_datum_words
{
    bool southern;
    unsigned first_zone, last_zone;
    const char *short_word;
    const char *long_word;
};

// The search stops at the first fitting row, so each hemisphere's 1 to 60 row has to come after
// its narrower ones. Northern zone 54 gives JGD_2000, while zone 45, in no narrow row, falls
// through to GRS_1980. The two wide rows also guarantee that init_UTM finds a row for every zone
// it lets through.
constexpr utm_datum_words kUtmDatumWords[] = {
    {false, 1, 23, "NAD_1983", "North_American_1983"},
    {false, 26, 39, "ETRS_1989", nullptr},
    {false, 51, 56, "JGD_2000", nullptr},
    {false, 59, 60, "NAD_1983", "North_American_1983"},
    {false, 1, 60, "GRS_1980", nullptr},
    {true, 2, 2, "NAD_1983_HARN", "North_American_1983_HARN"},
    {true, 17, 25, "SIRGAS", nullptr},
    {true, 40, 40, "RGR_1992", nullptr},
    {true, 58, 60, "NZGD_2000", nullptr},
    {true, 1, 60, "GRS_1980", nullptr},
};
} // namespace

// Clauses.

void AUTHORITY::save(std::FILE *f, bool comma, bool write_empty) const
{
    // The authority is optional in the grammar, so an empty one leaves no trace unless the caller
    // insists.
    if (empty() && !write_empty)
        return;
    open_clause(f, comma, "AUTHORITY", name);
    std::fputc(',', f);
    put_string(f, code);
    close_clause(f);
}

void AXIS::save(std::FILE *f, bool comma) const
{
    open_clause(f, comma, "AXIS", name);
    std::fputc(',', f);
    // The orientation goes out without quotes, because the parser takes only a bare word there, as
    // in AXIS["Lat",NORTH].
    put(f, orientation);
    close_clause(f);
}

// GDAL and PROJ write the names in full ("Latitude", "Longitude").
bool AXIS::is_lon_geogcs_default() const
{
    return axis_is(*this, "Lon", "EAST") || axis_is(*this, "Longitude", "EAST");
}

bool AXIS::is_lat_geogcs_default() const
{
    return axis_is(*this, "Lat", "NORTH") || axis_is(*this, "Latitude", "NORTH");
}

bool AXIS::is_x_projcs_default() const
{
    return axis_is(*this, "X", "EAST");
}

bool AXIS::is_y_projcs_default() const
{
    return axis_is(*this, "Y", "NORTH");
}

// Seven zeros mean no shift, which is why the datum checks let them pass and save() may omit them.
bool TOWGS84::empty() const
{
    for (double v : values)
        if (v != 0)
            return false;
    return true;
}

// This clause has no quoted name, so open_clause does not fit it. All seven values are written,
// zeros included, since the parser insists on seven.
void TOWGS84::save(std::FILE *f, bool comma, bool write_empty) const
{
    if (empty() && !write_empty)
        return;
    if (comma)
        std::fputc(',', f);
    put(f, "TOWGS84[");
    for (int i = 0; i < 7; ++i)
    {
        if (i > 0)
            std::fputc(',', f);
        put_number(f, values[i]);
    }
    close_clause(f);
}

void SPHEROID::save(std::FILE *f, bool comma) const
{
    open_clause(f, comma, "SPHEROID", name);
    put_comma_number(f, semi_major_axis);
    put_comma_number(f, inverse_flattening);
    authority.save(f, true, false);
    close_clause(f);
}

// The match goes by size and shape, not by name. The tolerances also take in WGS 84, which has the
// same axis and an inverse flattening of 298.257223563, only about 0.0000015 away.
bool SPHEROID::is_GRS80() const
{
    return near(semi_major_axis, kGrs80Axis, 1.0) && near(inverse_flattening, kGrs80InverseFlattening, 0.001);
}

bool SPHEROID::is_BESSEL() const
{
    return near(semi_major_axis, kBesselAxis, 1.0) &&
           near(inverse_flattening, kBesselInverseFlattening, 0.001);
}

void SPHEROID::init_GRS80(const char *spheroid_name)
{
    name = spheroid_name;
    semi_major_axis = kGrs80Axis;
    inverse_flattening = kGrs80InverseFlattening;
}

void SPHEROID::init_BESSEL(const char *spheroid_name)
{
    name = spheroid_name;
    semi_major_axis = kBesselAxis;
    inverse_flattening = kBesselInverseFlattening;
}

void DATUM::save(std::FILE *f, bool comma) const
{
    open_clause(f, comma, "DATUM", name);
    spheroid.save(f, true);
    // TOWGS84 has to precede AUTHORITY: after an AUTHORITY the datum parser accepts nothing but
    // the closing bracket.
    towgs84.save(f, true, false);
    authority.save(f, true, false);
    close_clause(f);
}

// A datum with a real shift is not the plain preset, so one non-zero TOWGS84 value rules it out
// even when the spheroid fits.
bool DATUM::is_GRS80() const
{
    return spheroid.is_GRS80() && towgs84.empty();
}

bool DATUM::is_BESSEL() const
{
    return spheroid.is_BESSEL() && towgs84.empty();
}

void DATUM::init_GRS80(const char *datum_name, const char *spheroid_name)
{
    name = datum_name;
    spheroid.init_GRS80(spheroid_name);
}

void DATUM::init_BESSEL(const char *datum_name, const char *spheroid_name)
{
    name = datum_name;
    spheroid.init_BESSEL(spheroid_name);
}

void PRIMEM::save(std::FILE *f, bool comma) const
{
    open_clause(f, comma, "PRIMEM", name);
    put_comma_number(f, longitude);
    authority.save(f, true, false);
    close_clause(f);
}

void PRIMEM::init_greenwich()
{
    name = "Greenwich";
    longitude = 0;
}

void UNIT::save(std::FILE *f, bool comma) const
{
    open_clause(f, comma, "UNIT", name);
    put_comma_number(f, factor);
    authority.save(f, true, false);
    close_clause(f);
}

// The tolerance takes a factor rounded as far as 0.01745, yet keeps out the grad at about 0.0157.
bool UNIT::is_degree() const
{
    return near(factor, 0.01745329, 1e-5);
}

// No tolerance here: the texts 1 and 1.0 both read as exactly 1.0, and another unit would scale
// the eastings and northings.
bool UNIT::is_meter() const
{
    return factor == 1.0;
}

void UNIT::init_degree()
{
    name = "Degree";
    factor = kDegree;
}

void UNIT::init_meter()
{
    name = "Meter";
    factor = 1.0;
}

void GEOGCS::save(std::FILE *f, bool comma) const
{
    open_clause(f, comma, "GEOGCS", name);
    // The clauses follow the order in which parser::geogcs reads them; swapping two of these lines
    // gives text that load() refuses.
    datum.save(f, true);
    primem.save(f, true);
    unit.save(f, true);
    save_axes(f, axis1, axis2);
    authority.save(f, true, false);
    close_clause(f);
}

namespace
{
// Longitude and latitude may come in either order, but the prime meridian must be exactly 0.
bool geographic_frame(const GEOGCS &g)
{
    const bool axes = (g.axis1.is_lon_geogcs_default() && g.axis2.is_lat_geogcs_default()) ||
                      (g.axis1.is_lat_geogcs_default() && g.axis2.is_lon_geogcs_default());
    return g.primem.longitude == 0 && g.unit.is_degree() && axes;
}
} // namespace

bool GEOGCS::is_GRS80() const
{
    return datum.is_GRS80() && geographic_frame(*this);
}

bool GEOGCS::is_BESSEL() const
{
    return datum.is_BESSEL() && geographic_frame(*this);
}

// Sets no axes: when they are empty, save() writes none and geographic_frame still accepts the
// system.
void GEOGCS::init_GRS80(const char *system_name, const char *datum_name, const char *spheroid_name)
{
    name = system_name;
    datum.init_GRS80(datum_name, spheroid_name);
    primem.init_greenwich();
    unit.init_degree();
}

void GEOGCS::init_BESSEL(const char *system_name, const char *datum_name, const char *spheroid_name)
{
    name = system_name;
    datum.init_BESSEL(datum_name, spheroid_name);
    primem.init_greenwich();
    unit.init_degree();
}

void PROJECTION::save(std::FILE *f, bool comma) const
{
    open_clause(f, comma, "PROJECTION", name);
    authority.save(f, true, false);
    close_clause(f);
}

bool PROJECTION::is_transverse_mercator() const
{
    return same_text(name, "Transverse_Mercator");
}

void PROJECTION::init_transverse_mercator()
{
    name = "Transverse_Mercator";
}

void PARAMETER::save(std::FILE *f, bool comma) const
{
    open_clause(f, comma, "PARAMETER", name);
    put_comma_number(f, value);
    close_clause(f);
}

// The projected system.

void PROJCS::save(std::FILE *f) const
{
    open_clause(f, false, "PROJCS", name);
    geogcs.save(f, true);
    projection.save(f, true);
    // The parameters must stand before UNIT, which the parser takes as the end of their list.
    for (const PARAMETER &p : parameters)
        p.save(f, true);
    unit.save(f, true);
    save_axes(f, axis1, axis2);
    authority.save(f, true, false);
    close_clause(f);
}

// Starts from the defaults of Parameters, so a name that does not occur keeps its default. When a
// name occurs twice the later value wins, and other names are passed over.
void PROJCS::parse_parameters(Parameters &out) const
{
    out = Parameters();
    for (const PARAMETER &p : parameters)
    {
        if (same_text(p.name, "False_Easting"))
            out.false_easting = p.value;
        else if (same_text(p.name, "False_Northing"))
            out.false_northing = p.value;
        else if (same_text(p.name, "Central_Meridian"))
            out.central_meridian = p.value;
        else if (same_text(p.name, "Latitude_Of_Origin"))
            out.latitude_of_origin = p.value;
        else if (same_text(p.name, "Scale_Factor"))
            out.scale_factor = p.value;
    }
}

// Appends without clearing, so the list should be empty on entry. The values are found again by
// name, so their order carries no meaning.
void PROJCS::init_parameters(const Parameters &in)
{
    parameters.emplace_back("False_Easting", in.false_easting);
    parameters.emplace_back("False_Northing", in.false_northing);
    parameters.emplace_back("Central_Meridian", in.central_meridian);
    parameters.emplace_back("Scale_Factor", in.scale_factor);
    parameters.emplace_back("Latitude_Of_Origin", in.latitude_of_origin);
}

bool PROJCS::init_Japan(const ::ORVA::CoordinateSystem &cs)
{
    latlon origin;
    // The zone is checked before a field is touched, so a refused zone leaves the object as it
    // was.
    if (!CTmJPRCS::GetOrigin(cs.zone, origin))
        return false;
    const int zone = static_cast<int>(cs.zone);
    if (cs.type == CoordinateSystemProjJprTky)
    {
        name = format_name("Japan_Zone_%d", zone);
        geogcs.init_BESSEL("GCS_Tokyo", "D_Tokyo", "Bessel_1841");
    }
    else
    {
        name = format_name("JGD_2000_Japan_Zone_%d", zone);
        geogcs.init_GRS80("GCS_JGD_2000", "D_JGD_2000", "GRS_1980");
    }
    projection.init_transverse_mercator();
    Parameters p;
    // The origin is held in radians and the text wants degrees: 0.6283185 becomes 36.
    p.central_meridian = origin.longitude / kRadiansPerDegree;
    p.latitude_of_origin = origin.latitude / kRadiansPerDegree;
    p.scale_factor = 0.9999;
    init_parameters(p);
    unit.init_meter();
    return true;
}

bool PROJCS::init_UTM(const ::ORVA::CoordinateSystem &cs)
{
    // This check must come first: it keeps words from staying null after the search below.
    if (cs.zone < 1 || cs.zone > 60)
        return false;
    const bool southern = cs.type == CoordinateSystemProjUtmS;
    const utm_datum_words *words = nullptr;
    for (const utm_datum_words &w : kUtmDatumWords)
    {
        if (w.southern == southern && cs.zone >= w.first_zone && cs.zone <= w.last_zone)
        {
            words = &w;
            break;
        }
    }
    // Northern zone 10 is named NAD_1983_UTM_Zone_10N, but its geographic part uses the long word:
    // GCS_North_American_1983 and D_North_American_1983.
    const char *datum_word = words->long_word ? words->long_word : words->short_word;
    name =
        format_name("%s_UTM_Zone_%d%c", words->short_word, static_cast<int>(cs.zone), southern ? 'S' : 'N');
    // The formatted temporaries live until the call returns, which is enough because the init
    // functions assign the text to CStringA members.
    geogcs.init_GRS80(format_name("GCS_%s", datum_word), format_name("D_%s", datum_word), "GRS_1980");
    projection.init_transverse_mercator();
    Parameters p;
    p.false_easting = 500000.0;
    // The southern offset keeps northings below the equator positive, and is_UTM later reads the
    // hemisphere from it.
    p.false_northing = southern ? 10000000.0 : 0.0;
    // The middle of a 6-degree strip counted from 180 west: zone 1 gives -177 and zone 54 gives
    // 141.
    p.central_meridian = 6.0 * cs.zone - 183.0;
    p.scale_factor = 0.9996;
    p.latitude_of_origin = 0.0;
    init_parameters(p);
    unit.init_meter();
    return true;
}

::ORVA::CoordinateSystem PROJCS::is_Japan() const
{
    const ::ORVA::CoordinateSystem none;
    if (!projection.is_transverse_mercator())
        return none;
    Parameters p;
    parse_parameters(p);
    // The offsets must be exactly zero. The scale may lie between about 0.9998 and 1.0, which
    // leaves out the 0.9996 of UTM.
    if (p.false_easting != 0 || p.false_northing != 0 || !near(p.scale_factor, 0.9999, 1e-4) ||
        !unit.is_meter() || !projected_axes(axis1, axis2))
        return none;
    CoordinateSystemType type;
    // Both Japanese types share the same zone origins, so only the spheroid tells them apart.
    if (geogcs.is_GRS80())
        type = CoordinateSystemProjJprJgd;
    else if (geogcs.is_BESSEL())
        type = CoordinateSystemProjJprTky;
    else
        return none;
    for (unsigned zone = 1; zone <= 19; ++zone)
    {
        const latlon origin = CTmJPRCS::GetOrigin(zone);
        // The zone is found by its origin, not by the system's name. A tolerance of 1e-6 degree,
        // about 0.1 m on the ground, absorbs the rounding of the radian conversion and of the
        // printed digits.
        if (near(origin.latitude / kRadiansPerDegree, p.latitude_of_origin, 1e-6) &&
            near(origin.longitude / kRadiansPerDegree, p.central_meridian, 1e-6))
            return ::ORVA::CoordinateSystem(type, zone);
    }
    return none;
}

::ORVA::CoordinateSystem PROJCS::is_UTM() const
{
    const ::ORVA::CoordinateSystem none;
    if (!geogcs.is_GRS80() || !projection.is_transverse_mercator())
        return none;
    Parameters p;
    parse_parameters(p);
    CoordinateSystemType type;
    // The text has no field for the hemisphere, so the false northing decides it.
    if (p.false_northing == 0)
        type = CoordinateSystemProjUtmN;
    else if (p.false_northing == 10000000.0)
        type = CoordinateSystemProjUtmS;
    else
        return none;
    if (p.false_easting != 500000.0 || !near(p.scale_factor, 0.9996, 1e-4) || p.latitude_of_origin != 0 ||
        !unit.is_meter() || !projected_axes(axis1, axis2))
        return none;
    // Truncated towards zero, then checked exactly, so that only a zone's own meridian passes.
    const double z = std::trunc((p.central_meridian - 3.0) / 6.0 + 31.0);
    // The negated form refuses NaN as well, and it has to precede the cast, which is undefined for
    // a value that unsigned cannot hold. A meridian of -180 gives 0.5, is truncated to 0 and stops
    // here.
    if (!(z >= 1 && z <= 60))
        return none;
    const unsigned zone = static_cast<unsigned>(z);
    // Meridian 141 gives zone 54, and 6 * 54 - 183 is 141 again. Meridian 142 also truncates to 54
    // but fails this comparison.
    if (6.0 * zone - 183.0 != p.central_meridian)
        return none;
    return ::ORVA::CoordinateSystem(type, zone);
}

// The description.

CoordinateSystem::CoordinateSystem(const ::ORVA::CoordinateSystem &cs)
{
    // kind is set only once a tree has been filled; for an unhandled type or a refused zone it
    // keeps its initial value.
    switch (cs.type)
    {
    case CoordinateSystemGeogGrs:
        geogcs.init_GRS80("GCS_JGD_2000", "D_JGD_2000", "GRS_1980");
        kind = kind_geographic;
        break;
    case CoordinateSystemGeogBsl:
        geogcs.init_BESSEL("GCS_Tokyo", "D_Tokyo", "Bessel_1841");
        kind = kind_geographic;
        break;
    case CoordinateSystemProjJprJgd:
    case CoordinateSystemProjJprTky:
        if (projcs.init_Japan(cs))
            kind = kind_projected;
        break;
    case CoordinateSystemProjUtmN:
    case CoordinateSystemProjUtmS:
        if (projcs.init_UTM(cs))
            kind = kind_projected;
        break;
    default:
        break;
    }
}

bool CoordinateSystem::load(const pathname &path)
{
    http_stdio_file file;
    if (!file.open(path, L"r"))
        return false;
    // Fields read before a mismatch stay filled and kind changes only on success, so callers must
    // go by the return value.
    return detail::parse(file, *this);
}

bool CoordinateSystem::save(const pathname &path) const
{
    // Checked before opening, since mode "w" would create or empty the file even with nothing to
    // write.
    if (kind != kind_geographic && kind != kind_projected)
        return false;
    stdio_file file;
    if (!file.open(path, L"w"))
        return false;
    if (kind == kind_geographic)
        geogcs.save(file, false);
    else
        projcs.save(file);
    // The error flag has to be read while the stream is still open.
    const bool written = std::ferror(file) == 0;
    // close() stands first so that it runs even after a failed write. Its result counts too,
    // because buffered text may reach the file only then.
    return file.close() && written;
}

::ORVA::CoordinateSystem CoordinateSystem::detect_type() const
{
    if (kind == kind_geographic)
    {
        if (geogcs.is_GRS80())
            return ::ORVA::CoordinateSystem(CoordinateSystemGeogGrs, 0);
        if (geogcs.is_BESSEL())
            return ::ORVA::CoordinateSystem(CoordinateSystemGeogBsl, 0);
        return ::ORVA::CoordinateSystem();
    }
    if (kind == kind_projected)
    {
        const ::ORVA::CoordinateSystem japan = projcs.is_Japan();
        // The two tests cannot both succeed, as the Japanese zones need a false easting of 0 and
        // UTM one of 500000, so their order does not change the result.
        return japan.type != CoordinateSystemUndefined ? japan : projcs.is_UTM();
    }
    return ::ORVA::CoordinateSystem();
}

} // namespace ORVA::OGC::WKT
