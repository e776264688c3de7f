// The exchange helper: each io operation writes with the document's putter, or reads through the
// document's getter or the entry's text, falling back to the default document and the default.
#include <orva/xml_config_helper.h>

namespace ORVA::xml
{
// Shared by the read side of the io operations. The order is the document, then the default
// document if one is set, then def, and value is assigned in every case. With def 5, no usable
// entry in m_conf and 7 in the default document, value becomes 7 and the answer is true; with no
// entry in either, it becomes 5 and the answer is false.
template <class T, class Read> bool CConfigHelper::read(T &value, const T &def, Read read_one) const
{
    // The reader works on a copy that starts as def, for two reasons: it may fill only part of it,
    // as ioColor4RGB does, and a failed read must not leave half a result in value.
    T read_value = def;
    if (read_one(m_conf, read_value))
    {
        value = read_value;
        return true;
    }
    // Stored before the default document is tried, so the early return below also leaves value
    // defined.
    value = def;
    if (m_default == nullptr)
        return false;
    // The failed first read may have changed the copy, so it starts from def again.
    read_value = def;
    const bool found = read_one(*m_default, read_value);
    value = found ? read_value : def;
    return found;
}

node_ptr CConfigHelper::selectNode(const wchar_t *path) const
{
    // A node that exists wins here even when it is empty. The io reads that go by the entry's text
    // differ: they count an empty text as missing and go on to the default document.
    if (node_ptr node = m_conf.selectNode(path))
        return node;
    return m_default != nullptr ? m_default->selectNode(path) : nullptr;
}

node_ptr CConfigHelper::selectNode(const wchar_t *section, const wchar_t *name) const
{
    // The fallback is decided for this one path, so a section may be answered partly by the
    // document and partly by the default document.
    if (node_ptr node = m_conf.selectNode(section, name))
        return node;
    return m_default != nullptr ? m_default->selectNode(section, name) : nullptr;
}

// The write direction stores with the putter and answers true whatever the document reports; the
// read direction takes the document, then the default document, then the default.
#define ORVA_IO(Name, Type, Param, Put, Read)                                                                   \
    bool CConfigHelper::Name(const wchar_t *section, const wchar_t *name, Type &value, Param def) const        \
    {                                                                                                           \
        if (m_write)                                                                                            \
        {                                                                                                       \
            m_conf.Put(section, name, value);                                                                   \
            return true;                                                                                        \
        }                                                                                                       \
        return read(value, static_cast<const Type &>(def), [&](const CConfiguration &conf, Type &out) { return Read; }); \
    }

// Read through the document's getter, which decides what counts as found.
#define ORVA_IO_BY_GETTER(Name, Type, Param, Put, Get)                                                          \
    ORVA_IO(Name, Type, Param, Put, [&] {                                                                       \
        bool found = false;                                                                                     \
        out = conf.Get(section, name, &found, def);                                                             \
        return found;                                                                                           \
    }())

// Read from the entry's text by the value reader; a text that does not convert counts as missing.
#define ORVA_IO_BY_TEXT(Name, Type, Param, Put, Read)                                                           \
    ORVA_IO(Name, Type, Param, Put, [&] {                                                                       \
        textNodeValue text;                                                                                     \
        return conf.getNode(section, name, text) && text.Read;                                                  \
    }())

// m_write chooses the direction. Writing stores value even when it equals def, which plays no part
// then. Reading hands read() a lambda that is run at most once per document. By getter, the
// document's own found flag decides. By text, the entry must be non-empty and must convert, so
// with abc stored for an ioInt entry the default document is asked next. ioLong and ioULong read
// with getInt and getUInt, which fit their 32-bit types.
ORVA_IO_BY_GETTER(ioPathName, pathname, const pathname &, putPathName, getPathName)
ORVA_IO_BY_GETTER(ioUrl, pathname, const pathname &, putUrl, getUrl)
ORVA_IO_BY_GETTER(ioBool, bool, bool, putBool, getBool)
ORVA_IO_BY_TEXT(ioChar, char, char, putChar, getChar(out, 10))
ORVA_IO_BY_TEXT(ioSChar, signed char, signed char, putSChar, getSChar(out, 10))
ORVA_IO_BY_TEXT(ioUChar, unsigned char, unsigned char, putUChar, getUChar(out, 10))
ORVA_IO_BY_TEXT(ioShort, short, short, putShort, getShort(out, 10))
ORVA_IO_BY_TEXT(ioUShort, unsigned short, unsigned short, putUShort, getUShort(out, 10))
ORVA_IO_BY_TEXT(ioInt, int32_t, int32_t, putInt, getInt(out, 10))
ORVA_IO_BY_TEXT(ioUInt, uint32_t, uint32_t, putUInt, getUInt(out, 10))
ORVA_IO_BY_TEXT(ioLong, int32_t, int32_t, putLong, getInt(out, 10))
ORVA_IO_BY_TEXT(ioULong, uint32_t, uint32_t, putULong, getUInt(out, 10))
ORVA_IO_BY_TEXT(ioInt64, int64_t, int64_t, putInt64, getInt64(out, 10))
ORVA_IO_BY_TEXT(ioUInt64, uint64_t, uint64_t, putUInt64, getUInt64(out, 10))
ORVA_IO_BY_TEXT(ioFloat, float, float, putFloat, getFloat(out))
ORVA_IO_BY_GETTER(ioDouble, double, double, putDouble, getDouble)
ORVA_IO_BY_TEXT(ioColor, COLORREF, COLORREF, putColor, getColor(out))
ORVA_IO_BY_TEXT(ioColor3ub, color_3<unsigned char>, const color_3<unsigned char> &, putColor3ub, getColor3ub(out))
ORVA_IO_BY_TEXT(ioColor4ub, color_4<unsigned char>, const color_4<unsigned char> &, putColor4ub, getColor4ub(out))
// The reader keeps the alpha of its target, which starts as the default.
ORVA_IO_BY_TEXT(ioColor4RGB, color_4<unsigned char>, const color_4<unsigned char> &, putColor4RGB,
                getColor4RGB(out))
ORVA_IO_BY_TEXT(ioColor3f, color_3<float>, const color_3<float> &, putColor3f, getColor3f(out))
ORVA_IO_BY_TEXT(ioColor4f, color_4<float>, const color_4<float> &, putColor4f, getColor4f(out))
ORVA_IO_BY_GETTER(ioLineStyle, shape_line_style, const shape_line_style &, putLineStyle, getLineStyle)
ORVA_IO_BY_GETTER(ioFillStyle, shape_fill_style, const shape_fill_style &, putFillStyle, getFillStyle)
ORVA_IO_BY_TEXT(ioLatLon, latlon, const latlon &, putLatLon, getLatLon(out))
ORVA_IO_BY_TEXT(ioLatLonAlt, latlonalt, const latlonalt &, putLatLonAlt, getLatLonAlt(out))
ORVA_IO_BY_GETTER(ioAngle2d, angle_2<double>, const angle_2<double> &, putAngle2d, getAngle2d)
ORVA_IO_BY_GETTER(ioDegree2d, degree_2<double>, const degree_2<double> &, putDegree2d, getDegree2d)
ORVA_IO_BY_GETTER(ioCoordinateSystem, CoordinateSystem, const CoordinateSystem &, putCoordinateSystem,
                  getCoordinateSystem)
ORVA_IO_BY_TEXT(ioPoint, POINT, const POINT &, putPoint, getPoint(out))
ORVA_IO_BY_TEXT(ioSize, SIZE, const SIZE &, putSize, getSize(out))
ORVA_IO_BY_TEXT(ioPoint2d, point_2<double>, const point_2<double> &, putPoint2d, getPoint2d(out))
ORVA_IO_BY_TEXT(ioGuid, GUID, const GUID &, putGuid, getGuid(out))

#undef ORVA_IO
#undef ORVA_IO_BY_GETTER
#undef ORVA_IO_BY_TEXT

bool CConfigHelper::ioSysTime(const wchar_t *section, const wchar_t *name, systime &value, const systime &def,
                              milliseconds bias, dtfmt form) const
{
    // Both directions use the same bias and form, so a stored time has to be read with the
    // arguments it was written with.
    if (m_write)
    {
        m_conf.putSysTime(section, name, value, bias, form);
        return true;
    }
    // The recognised form must carry every field of the requested one; an unknown requested form
    // asks for none.
    const int fields = systime::get_dtfmt_spec(form);
    // The lambda holds references to the parameters, which is sound because read() calls it before
    // returning and does not keep it.
    return read(value, def, [&](const CConfiguration &conf, systime &out)
                {
                    textNodeValue text;
                    // fields serves as both the mask and the required set. An entry whose text
                    // lacks one of them counts as not found, so the default document is asked next
                    // and def comes last.
                    return conf.getNode(section, name, text) && text.getSysTime(out, bias, fields, fields);
                });
}

bool CConfigHelper::ioSysTime(const wchar_t *section, const wchar_t *name, systime &value, const systime &def,
                              dtfmt form) const
{
    // Takes the process-wide bias at the time of the call for both directions, so writing and
    // reading through this overload agree as long as that bias stays the same.
    return ioSysTime(section, name, value, def, systime::g_timezone, form);
}
} // namespace ORVA::xml
