// A settings document: an XML document in memory with the file it belongs to and the name of its
// root element. Settings are addressed by section and entry, the text of /root/section/entry; the
// names go into the path as they are, so callers pass fixed names (outside text that must select
// something goes through escapeXPathString into a predicate). Only the first match of a path is
// read or written.
//
// Loads, saves, string access, deletes, lists and queries catch the DOM's failures and log them at
// priority 2, answering false or null; running out of memory raises the kernel string's error.
// Copies share one DOM document. A configuration and its copies are used by one thread at a time.
#pragma once

#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/systime.h>
#include <orva/xbuffer.h>
#include <orva/xml_document.h>
#include <orva/xml_value.h>

#include <cstdint>
#include <vector>

namespace ORVA::xml
{
// Where and why a load failed.
struct LoadErrorInfo
{
    int32_t errorCode = 0;
    int32_t line = -1;
    int32_t linepos = -1;
    CStringW reason;
    CStringW url;

    void clear();
    // The parser's failure, its reason trimmed, for the path.
    void setInfo(const wchar_t *path, const parse_error &error);
    // Cleared, then the path and the text as the reason.
    void setInfo(const wchar_t *path, const wchar_t *text);
    // The message for the user; empty without url. Without line data (line <= 0 or linepos < 0)
    // the file and the reason, else also the line and the position.
    CStringW getMessage() const;
};

class CConfigHelper;

class CConfiguration
{
public:
    CConfiguration() = default;
    CConfiguration(const CConfiguration &other) = default;
    CConfiguration &operator=(const CConfiguration &other) = default;
    // Releases the document without saving.
    virtual ~CConfiguration();

    // --- Lifecycle -----------------------------------------------------------------------
    // Sets the file name and root name (empty for null) and parses the file; with onlyIfExists a
    // missing file is skipped silently. A parsed document must have the root element root (any
    // when root is null, which then takes the element's name). When nothing was loaded and
    // createOnFailure is set, an empty document with that root is made instead. True when a
    // document is open afterwards. The modified flag is left as it was.
    bool loadDocument(const pathname &path, LoadErrorInfo *info, bool createOnFailure, bool onlyIfExists,
                      const wchar_t *root);
    bool ensureDocument(const pathname &path, bool createOnFailure, bool onlyIfExists, const wchar_t *root);
    // Parses the bytes; the file name becomes empty. True when parsed and the root accepted.
    bool loadDocument(const xbuffer &buffer, LoadErrorInfo *info, const wchar_t *root);
    // A new empty document whose root element is root; nothing is written.
    bool createDocument(const pathname &path, LoadErrorInfo *info, const wchar_t *root);
    // Unless discard is set, saves a modified document that has a file name first; then releases
    // the document. The names stay.
    void closeDocument(bool discard);
    // Saves to the file name when modified (clearing the flag); true when nothing needed saving.
    bool saveDocument();
    // Writes the document through a ".tmp" file beside path, moved over path with up to ten
    // attempts 50 ms apart. The modified flag is left alone.
    bool saveDocument(const pathname &path);

    explicit operator bool() const noexcept { return static_cast<bool>(m_document); }
    const CStringW &fileName() const noexcept { return m_fileName; }
    void set_fileName(const wchar_t *name) { m_fileName = name; }
    const CStringW &rootNodeName() const noexcept { return m_rootNodeName; }
    const document_ptr &document() const noexcept { return m_document; }
    bool is_modified() const noexcept { return m_modified; }
    void modify(bool modified = true) noexcept { m_modified = modified; }

    // --- Nodes and queries -------------------------------------------------------------------
    node_ptr queryNode(const wchar_t *xpath) const;
    node_list_ptr queryNodes(const wchar_t *xpath) const;
    // "/root/section" and "/root/section/path"; null for a null argument.
    node_ptr selectNode(const wchar_t *section) const;
    node_list_ptr selectNodes(const wchar_t *section) const;
    node_ptr selectNode(const wchar_t *section, const wchar_t *path) const;
    node_list_ptr selectNodes(const wchar_t *section, const wchar_t *path) const;
    // The section element; with create, a missing one is appended under the root element
    // whatever its name. The DOM's failures pass.
    node_ptr getSectionNode(const wchar_t *section, bool create);
    // A new detached element; null without a document.
    element_ptr createElement(const wchar_t *name);

    // --- Strings, deletes and lists ----------------------------------------------------------
    // The entry's trimmed text, or the default (a value up to 0xFFFF names a string resource;
    // null is empty). An empty entry is missing.
    CStringW getString(const wchar_t *section, const wchar_t *entry, bool *found, const wchar_t *def) const;
    CStringW getString(const wchar_t *section, const wchar_t *entry, const wchar_t *def) const;
    // Creates the section and entry when missing; the same text again changes nothing.
    bool putString(const wchar_t *section, const wchar_t *entry, const wchar_t *text);
    bool deleteEntry(const wchar_t *section, const wchar_t *entry);
    bool deleteEntries(const wchar_t *section, const wchar_t *entry);
    bool deleteSection(const wchar_t *section);
    bool deleteChildren(const wchar_t *section);
    // Appends the text of every matching entry in document order (empty for one without text).
    bool getStrings(const wchar_t *section, const wchar_t *entry, std::vector<CStringW> &list, bool trim) const;

    // --- Typed entries -----------------------------------------------------------------------
    // Each getter gives the value read, or the default when the entry is missing, empty or not in
    // the accepted form; found (never null) tells which. Each putter writes the value's text form
    // with putString.
    bool getBool(const wchar_t *section, const wchar_t *entry, bool *found, bool def) const;
    char getChar(const wchar_t *section, const wchar_t *entry, bool *found, char def) const;
    signed char getSChar(const wchar_t *section, const wchar_t *entry, bool *found, signed char def) const;
    unsigned char getUChar(const wchar_t *section, const wchar_t *entry, bool *found, unsigned char def) const;
    short getShort(const wchar_t *section, const wchar_t *entry, bool *found, short def) const;
    unsigned short getUShort(const wchar_t *section, const wchar_t *entry, bool *found, unsigned short def) const;
    int32_t getInt(const wchar_t *section, const wchar_t *entry, bool *found, int32_t def) const;
    int32_t getLong(const wchar_t *section, const wchar_t *entry, bool *found, int32_t def) const;
    uint32_t getUInt(const wchar_t *section, const wchar_t *entry, bool *found, uint32_t def) const;
    uint32_t getULong(const wchar_t *section, const wchar_t *entry, bool *found, uint32_t def) const;
    int64_t getInt64(const wchar_t *section, const wchar_t *entry, bool *found, int64_t def) const;
    uint64_t getUInt64(const wchar_t *section, const wchar_t *entry, bool *found, uint64_t def) const;
    float getFloat(const wchar_t *section, const wchar_t *entry, bool *found, float def) const;
    double getDouble(const wchar_t *section, const wchar_t *entry, bool *found, double def) const;
    COLORREF getColor(const wchar_t *section, const wchar_t *entry, bool *found, COLORREF def) const;
    color_3<unsigned char> getColor3ub(const wchar_t *section, const wchar_t *entry, bool *found,
                                       const color_3<unsigned char> &def) const;
    color_4<unsigned char> getColor4ub(const wchar_t *section, const wchar_t *entry, bool *found,
                                       const color_4<unsigned char> &def) const;
    // Red, green and blue read; alpha always the default's.
    color_4<unsigned char> getColor4RGB(const wchar_t *section, const wchar_t *entry, bool *found,
                                        const color_4<unsigned char> &def) const;
    color_3<float> getColor3f(const wchar_t *section, const wchar_t *entry, bool *found,
                              const color_3<float> &def) const;
    color_4<float> getColor4f(const wchar_t *section, const wchar_t *entry, bool *found,
                              const color_4<float> &def) const;
    shape_line_style getLineStyle(const wchar_t *section, const wchar_t *entry, bool *found,
                                  const shape_line_style &def) const;
    shape_fill_style getFillStyle(const wchar_t *section, const wchar_t *entry, bool *found,
                                  const shape_fill_style &def) const;
    latlon getLatLon(const wchar_t *section, const wchar_t *entry, bool *found, const latlon &def) const;
    latlonalt getLatLonAlt(const wchar_t *section, const wchar_t *entry, bool *found, const latlonalt &def) const;
    angle_2<double> getAngle2d(const wchar_t *section, const wchar_t *entry, bool *found,
                               const angle_2<double> &def) const;
    degree_2<double> getDegree2d(const wchar_t *section, const wchar_t *entry, bool *found,
                                 const degree_2<double> &def) const;
    CoordinateSystem getCoordinateSystem(const wchar_t *section, const wchar_t *entry, bool *found,
                                         const CoordinateSystem &def) const;
    POINT getPoint(const wchar_t *section, const wchar_t *entry, bool *found, const POINT &def) const;
    SIZE getSize(const wchar_t *section, const wchar_t *entry, bool *found, const SIZE &def) const;
    point_2<double> getPoint2d(const wchar_t *section, const wchar_t *entry, bool *found,
                               const point_2<double> &def) const;
    GUID getGuid(const wchar_t *section, const wchar_t *entry, bool *found, const GUID &def) const;
    // Found when the form the parser recognised has field flags that, masked with mask, equal
    // required; the text is local time of the bias (the process's zone without one).
    systime getSysTime(const wchar_t *section, const wchar_t *entry, int mask, int required, bool *found,
                       const systime &def) const;
    systime getSysTime(const wchar_t *section, const wchar_t *entry, milliseconds bias, int mask, int required,
                       bool *found, const systime &def) const;
    // The first installed face of the ';'-separated list; the default (a value up to 0xFFFF names
    // a string resource; null is empty) when none is installed.
    CStringW getFontFace(const wchar_t *section, const wchar_t *entry, bool *found, const wchar_t *def) const;
    // The trimmed text with every separator turned into '\'; the default's separators too.
    pathname getPathName(const wchar_t *section, const wchar_t *entry, bool *found, const pathname &def) const;
    // The trimmed text; the default unchanged.
    pathname getUrl(const wchar_t *section, const wchar_t *entry, bool *found, const pathname &def) const;

    bool getBool(const wchar_t *section, const wchar_t *entry, bool def) const;
    char getChar(const wchar_t *section, const wchar_t *entry, char def) const;
    signed char getSChar(const wchar_t *section, const wchar_t *entry, signed char def) const;
    unsigned char getUChar(const wchar_t *section, const wchar_t *entry, unsigned char def) const;
    short getShort(const wchar_t *section, const wchar_t *entry, short def) const;
    unsigned short getUShort(const wchar_t *section, const wchar_t *entry, unsigned short def) const;
    int32_t getInt(const wchar_t *section, const wchar_t *entry, int32_t def) const;
    int32_t getLong(const wchar_t *section, const wchar_t *entry, int32_t def) const;
    uint32_t getUInt(const wchar_t *section, const wchar_t *entry, uint32_t def) const;
    uint32_t getULong(const wchar_t *section, const wchar_t *entry, uint32_t def) const;
    int64_t getInt64(const wchar_t *section, const wchar_t *entry, int64_t def) const;
    uint64_t getUInt64(const wchar_t *section, const wchar_t *entry, uint64_t def) const;
    float getFloat(const wchar_t *section, const wchar_t *entry, float def) const;
    double getDouble(const wchar_t *section, const wchar_t *entry, double def) const;
    COLORREF getColor(const wchar_t *section, const wchar_t *entry, COLORREF def) const;
    color_3<unsigned char> getColor3ub(const wchar_t *section, const wchar_t *entry,
                                       const color_3<unsigned char> &def) const;
    color_4<unsigned char> getColor4ub(const wchar_t *section, const wchar_t *entry,
                                       const color_4<unsigned char> &def) const;
    color_4<unsigned char> getColor4RGB(const wchar_t *section, const wchar_t *entry,
                                        const color_4<unsigned char> &def) const;
    color_3<float> getColor3f(const wchar_t *section, const wchar_t *entry, const color_3<float> &def) const;
    color_4<float> getColor4f(const wchar_t *section, const wchar_t *entry, const color_4<float> &def) const;
    shape_line_style getLineStyle(const wchar_t *section, const wchar_t *entry, const shape_line_style &def) const;
    shape_fill_style getFillStyle(const wchar_t *section, const wchar_t *entry, const shape_fill_style &def) const;
    latlon getLatLon(const wchar_t *section, const wchar_t *entry, const latlon &def) const;
    latlonalt getLatLonAlt(const wchar_t *section, const wchar_t *entry, const latlonalt &def) const;
    angle_2<double> getAngle2d(const wchar_t *section, const wchar_t *entry, const angle_2<double> &def) const;
    degree_2<double> getDegree2d(const wchar_t *section, const wchar_t *entry, const degree_2<double> &def) const;
    CoordinateSystem getCoordinateSystem(const wchar_t *section, const wchar_t *entry,
                                         const CoordinateSystem &def) const;
    POINT getPoint(const wchar_t *section, const wchar_t *entry, const POINT &def) const;
    SIZE getSize(const wchar_t *section, const wchar_t *entry, const SIZE &def) const;
    point_2<double> getPoint2d(const wchar_t *section, const wchar_t *entry, const point_2<double> &def) const;
    GUID getGuid(const wchar_t *section, const wchar_t *entry, const GUID &def) const;
    systime getSysTime(const wchar_t *section, const wchar_t *entry, int mask, int required,
                       const systime &def) const;
    systime getSysTime(const wchar_t *section, const wchar_t *entry, milliseconds bias, int mask, int required,
                       const systime &def) const;
    CStringW getFontFace(const wchar_t *section, const wchar_t *entry, const wchar_t *def) const;
    pathname getPathName(const wchar_t *section, const wchar_t *entry, const pathname &def) const;
    pathname getUrl(const wchar_t *section, const wchar_t *entry, const pathname &def) const;

    bool putBool(const wchar_t *section, const wchar_t *entry, bool value);
    bool putChar(const wchar_t *section, const wchar_t *entry, char value);
    bool putSChar(const wchar_t *section, const wchar_t *entry, signed char value);
    bool putUChar(const wchar_t *section, const wchar_t *entry, unsigned char value);
    bool putShort(const wchar_t *section, const wchar_t *entry, short value);
    bool putUShort(const wchar_t *section, const wchar_t *entry, unsigned short value);
    bool putInt(const wchar_t *section, const wchar_t *entry, int32_t value);
    bool putLong(const wchar_t *section, const wchar_t *entry, int32_t value);
    bool putUInt(const wchar_t *section, const wchar_t *entry, uint32_t value);
    bool putULong(const wchar_t *section, const wchar_t *entry, uint32_t value);
    bool putInt64(const wchar_t *section, const wchar_t *entry, int64_t value);
    bool putUInt64(const wchar_t *section, const wchar_t *entry, uint64_t value);
    bool putFloat(const wchar_t *section, const wchar_t *entry, float value);
    bool putDouble(const wchar_t *section, const wchar_t *entry, double value);
    bool putColor(const wchar_t *section, const wchar_t *entry, COLORREF value);
    bool putColor3ub(const wchar_t *section, const wchar_t *entry, const color_3<unsigned char> &value);
    bool putColor4ub(const wchar_t *section, const wchar_t *entry, const color_4<unsigned char> &value);
    // Red, green and blue only.
    bool putColor4RGB(const wchar_t *section, const wchar_t *entry, const color_4<unsigned char> &value);
    bool putColor3f(const wchar_t *section, const wchar_t *entry, const color_3<float> &value);
    bool putColor4f(const wchar_t *section, const wchar_t *entry, const color_4<float> &value);
    bool putLineStyle(const wchar_t *section, const wchar_t *entry, const shape_line_style &value);
    bool putFillStyle(const wchar_t *section, const wchar_t *entry, const shape_fill_style &value);
    bool putLatLon(const wchar_t *section, const wchar_t *entry, const latlon &value);
    bool putLatLonAlt(const wchar_t *section, const wchar_t *entry, const latlonalt &value);
    bool putAngle2d(const wchar_t *section, const wchar_t *entry, const angle_2<double> &value);
    bool putDegree2d(const wchar_t *section, const wchar_t *entry, const degree_2<double> &value);
    // The zone is written for the plane and UTM types only, 0 otherwise.
    bool putCoordinateSystem(const wchar_t *section, const wchar_t *entry, const CoordinateSystem &value);
    bool putPoint(const wchar_t *section, const wchar_t *entry, const POINT &value);
    bool putSize(const wchar_t *section, const wchar_t *entry, const SIZE &value);
    bool putPoint2d(const wchar_t *section, const wchar_t *entry, const point_2<double> &value);
    bool putGuid(const wchar_t *section, const wchar_t *entry, const GUID &value);
    // The time shifted by the bias (the process's zone without one) in the text form; a form
    // that cannot be produced stores the empty text.
    bool putSysTime(const wchar_t *section, const wchar_t *entry, const systime &value, dtfmt form);
    bool putSysTime(const wchar_t *section, const wchar_t *entry, const systime &value, milliseconds bias,
                    dtfmt form);
    bool putPathName(const wchar_t *section, const wchar_t *entry, const pathname &value);
    bool putUrl(const wchar_t *section, const wchar_t *entry, const pathname &value);

protected:
    // True when the entry exists and has non-empty text, which value then holds. Logs the DOM's
    // failures.
    bool getNode(const wchar_t *section, const wchar_t *entry, textNodeValue &value) const;
    // The entry element, created with its section when missing; found tells whether it existed.
    // The DOM's failures pass.
    node_ptr getNode(const wchar_t *section, const wchar_t *entry, bool &found);

private:
    // The root-element check after a parse; releases the document when it fails.
    bool postLoadDocument(const wchar_t *path, LoadErrorInfo *info);
    // A new empty document with the root element; the DOM's failures pass.
    void makeEmptyDocument();

    CStringW m_fileName;
    CStringW m_rootNodeName;
    document_ptr m_document;
    bool m_modified = false;

    friend class CConfigHelper;
};
} // namespace ORVA::xml
