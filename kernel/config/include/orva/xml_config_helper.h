// One routine that both loads and saves a group of settings: the routine calls one io operation
// per setting, and the helper writes the variable into the document or reads it back, as chosen
// when the helper was made. On reading, a read-only document of defaults is asked when the first
// lacks the entry (or holds a text that does not convert), and the caller's default applies when
// neither has it. Writing always answers true; the document logs its own failures.
//
// The three-argument forms take the variable's current value as the default, so a setting that
// neither document holds keeps its value. The helper owns nothing and lives on the stack around
// one exchange.
#pragma once

#include <orva/xml_configuration.h>

namespace ORVA::xml
{
class CConfigHelper
{
public:
    CConfigHelper(CConfiguration &conf, bool write) : m_conf(conf), m_write(write) {}
    // A default document without a loaded document counts as none.
    CConfigHelper(CConfiguration &conf, const CConfiguration *defaultConf, bool write)
        : m_conf(conf), m_default(defaultConf != nullptr && *defaultConf ? defaultConf : nullptr), m_write(write)
    {
    }

    bool isWrite() const noexcept { return m_write; }
    CConfiguration &conf() const noexcept { return m_conf; }
    const CConfiguration *defaultConf() const noexcept { return m_default; }

    // The node in the document, else in the default document; null when neither has it.
    node_ptr selectNode(const wchar_t *path) const;
    node_ptr selectNode(const wchar_t *section, const wchar_t *name) const;

    bool ioPathName(const wchar_t *section, const wchar_t *name, pathname &value, const pathname &def) const;
    bool ioUrl(const wchar_t *section, const wchar_t *name, pathname &value, const pathname &def) const;
    bool ioBool(const wchar_t *section, const wchar_t *name, bool &value, bool def) const;
    bool ioChar(const wchar_t *section, const wchar_t *name, char &value, char def) const;
    bool ioSChar(const wchar_t *section, const wchar_t *name, signed char &value, signed char def) const;
    bool ioUChar(const wchar_t *section, const wchar_t *name, unsigned char &value, unsigned char def) const;
    bool ioShort(const wchar_t *section, const wchar_t *name, short &value, short def) const;
    bool ioUShort(const wchar_t *section, const wchar_t *name, unsigned short &value, unsigned short def) const;
    bool ioInt(const wchar_t *section, const wchar_t *name, int32_t &value, int32_t def) const;
    bool ioUInt(const wchar_t *section, const wchar_t *name, uint32_t &value, uint32_t def) const;
    bool ioLong(const wchar_t *section, const wchar_t *name, int32_t &value, int32_t def) const;
    bool ioULong(const wchar_t *section, const wchar_t *name, uint32_t &value, uint32_t def) const;
    bool ioInt64(const wchar_t *section, const wchar_t *name, int64_t &value, int64_t def) const;
    bool ioUInt64(const wchar_t *section, const wchar_t *name, uint64_t &value, uint64_t def) const;
    bool ioFloat(const wchar_t *section, const wchar_t *name, float &value, float def) const;
    bool ioDouble(const wchar_t *section, const wchar_t *name, double &value, double def) const;
    // Red in the low byte; each number read keeps its low 8 bits.
    bool ioColor(const wchar_t *section, const wchar_t *name, COLORREF &value, COLORREF def) const;
    bool ioColor3ub(const wchar_t *section, const wchar_t *name, color_3<unsigned char> &value,
                    const color_3<unsigned char> &def) const;
    bool ioColor4ub(const wchar_t *section, const wchar_t *name, color_4<unsigned char> &value,
                    const color_4<unsigned char> &def) const;
    // Red, green and blue only; alpha is always the default's.
    bool ioColor4RGB(const wchar_t *section, const wchar_t *name, color_4<unsigned char> &value,
                     const color_4<unsigned char> &def) const;
    bool ioColor3f(const wchar_t *section, const wchar_t *name, color_3<float> &value,
                   const color_3<float> &def) const;
    bool ioColor4f(const wchar_t *section, const wchar_t *name, color_4<float> &value,
                   const color_4<float> &def) const;
    bool ioLineStyle(const wchar_t *section, const wchar_t *name, shape_line_style &value,
                     const shape_line_style &def) const;
    bool ioFillStyle(const wchar_t *section, const wchar_t *name, shape_fill_style &value,
                     const shape_fill_style &def) const;
    bool ioLatLon(const wchar_t *section, const wchar_t *name, latlon &value, const latlon &def) const;
    bool ioLatLonAlt(const wchar_t *section, const wchar_t *name, latlonalt &value, const latlonalt &def) const;
    bool ioAngle2d(const wchar_t *section, const wchar_t *name, angle_2<double> &value,
                   const angle_2<double> &def) const;
    bool ioDegree2d(const wchar_t *section, const wchar_t *name, degree_2<double> &value,
                    const degree_2<double> &def) const;
    bool ioCoordinateSystem(const wchar_t *section, const wchar_t *name, CoordinateSystem &value,
                            const CoordinateSystem &def) const;
    bool ioPoint(const wchar_t *section, const wchar_t *name, POINT &value, const POINT &def) const;
    bool ioSize(const wchar_t *section, const wchar_t *name, SIZE &value, const SIZE &def) const;
    bool ioPoint2d(const wchar_t *section, const wchar_t *name, point_2<double> &value,
                   const point_2<double> &def) const;
    bool ioGuid(const wchar_t *section, const wchar_t *name, GUID &value, const GUID &def) const;
    // Read in the process's zone, or with the given bias. A text is taken when the form the parser
    // recognised has every field of the requested form (more are allowed); a requested form
    // outside the table asks for no field.
    bool ioSysTime(const wchar_t *section, const wchar_t *name, systime &value, const systime &def,
                   dtfmt form) const;
    bool ioSysTime(const wchar_t *section, const wchar_t *name, systime &value, const systime &def,
                   milliseconds bias, dtfmt form) const;

    // The same with the variable's current value as the default.
    template <class T> bool ioPathName(const wchar_t *s, const wchar_t *n, T &v) const { return ioPathName(s, n, v, T(v)); }
    template <class T> bool ioUrl(const wchar_t *s, const wchar_t *n, T &v) const { return ioUrl(s, n, v, T(v)); }
    bool ioBool(const wchar_t *s, const wchar_t *n, bool &v) const { return ioBool(s, n, v, v); }
    bool ioChar(const wchar_t *s, const wchar_t *n, char &v) const { return ioChar(s, n, v, v); }
    bool ioSChar(const wchar_t *s, const wchar_t *n, signed char &v) const { return ioSChar(s, n, v, v); }
    bool ioUChar(const wchar_t *s, const wchar_t *n, unsigned char &v) const { return ioUChar(s, n, v, v); }
    bool ioShort(const wchar_t *s, const wchar_t *n, short &v) const { return ioShort(s, n, v, v); }
    bool ioUShort(const wchar_t *s, const wchar_t *n, unsigned short &v) const { return ioUShort(s, n, v, v); }
    bool ioInt(const wchar_t *s, const wchar_t *n, int32_t &v) const { return ioInt(s, n, v, v); }
    bool ioUInt(const wchar_t *s, const wchar_t *n, uint32_t &v) const { return ioUInt(s, n, v, v); }
    bool ioLong(const wchar_t *s, const wchar_t *n, int32_t &v) const { return ioLong(s, n, v, v); }
    bool ioULong(const wchar_t *s, const wchar_t *n, uint32_t &v) const { return ioULong(s, n, v, v); }
    bool ioInt64(const wchar_t *s, const wchar_t *n, int64_t &v) const { return ioInt64(s, n, v, v); }
    bool ioUInt64(const wchar_t *s, const wchar_t *n, uint64_t &v) const { return ioUInt64(s, n, v, v); }
    bool ioFloat(const wchar_t *s, const wchar_t *n, float &v) const { return ioFloat(s, n, v, v); }
    bool ioDouble(const wchar_t *s, const wchar_t *n, double &v) const { return ioDouble(s, n, v, v); }
    bool ioColor(const wchar_t *s, const wchar_t *n, COLORREF &v) const { return ioColor(s, n, v, v); }
    template <class T> bool ioColor3ub(const wchar_t *s, const wchar_t *n, T &v) const { return ioColor3ub(s, n, v, T(v)); }
    template <class T> bool ioColor4ub(const wchar_t *s, const wchar_t *n, T &v) const { return ioColor4ub(s, n, v, T(v)); }
    template <class T> bool ioColor4RGB(const wchar_t *s, const wchar_t *n, T &v) const { return ioColor4RGB(s, n, v, T(v)); }
    template <class T> bool ioColor3f(const wchar_t *s, const wchar_t *n, T &v) const { return ioColor3f(s, n, v, T(v)); }
    template <class T> bool ioColor4f(const wchar_t *s, const wchar_t *n, T &v) const { return ioColor4f(s, n, v, T(v)); }
    template <class T> bool ioLineStyle(const wchar_t *s, const wchar_t *n, T &v) const { return ioLineStyle(s, n, v, T(v)); }
    template <class T> bool ioFillStyle(const wchar_t *s, const wchar_t *n, T &v) const { return ioFillStyle(s, n, v, T(v)); }
    template <class T> bool ioLatLon(const wchar_t *s, const wchar_t *n, T &v) const { return ioLatLon(s, n, v, T(v)); }
    template <class T> bool ioLatLonAlt(const wchar_t *s, const wchar_t *n, T &v) const { return ioLatLonAlt(s, n, v, T(v)); }
    template <class T> bool ioAngle2d(const wchar_t *s, const wchar_t *n, T &v) const { return ioAngle2d(s, n, v, T(v)); }
    template <class T> bool ioDegree2d(const wchar_t *s, const wchar_t *n, T &v) const { return ioDegree2d(s, n, v, T(v)); }
    template <class T> bool ioCoordinateSystem(const wchar_t *s, const wchar_t *n, T &v) const
    {
        return ioCoordinateSystem(s, n, v, T(v));
    }
    template <class T> bool ioPoint(const wchar_t *s, const wchar_t *n, T &v) const { return ioPoint(s, n, v, T(v)); }
    template <class T> bool ioSize(const wchar_t *s, const wchar_t *n, T &v) const { return ioSize(s, n, v, T(v)); }
    template <class T> bool ioPoint2d(const wchar_t *s, const wchar_t *n, T &v) const { return ioPoint2d(s, n, v, T(v)); }
    template <class T> bool ioGuid(const wchar_t *s, const wchar_t *n, T &v) const { return ioGuid(s, n, v, T(v)); }
    bool ioSysTime(const wchar_t *s, const wchar_t *n, systime &v, dtfmt form) const
    {
        return ioSysTime(s, n, v, systime(v), form);
    }
    bool ioSysTime(const wchar_t *s, const wchar_t *n, systime &v, milliseconds bias, dtfmt form) const
    {
        return ioSysTime(s, n, v, systime(v), bias, form);
    }

private:
    // The read direction: the document, then the default document, then the default.
    template <class T, class Read> bool read(T &value, const T &def, Read read_one) const;

    CConfiguration &m_conf;
    const CConfiguration *m_default = nullptr;
    bool m_write;
};
} // namespace ORVA::xml
