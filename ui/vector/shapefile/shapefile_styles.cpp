// The Shape's styles: the style file (".atr") beside the shapefile, the value styles of one field,
// the legend items, the property map, the projection and CSV saves, and visibility.
#include <orva/ui/shapefile/shapefile.h>

#include <orva/frame.h>
#include <orva/geometry/wkt.h>
#include <orva/profile.h>
#include <orva/syslog.h>
#include <orva/text_file.h>
#include <orva/ui/chooser_dialogs.h>
#include <orva/ui/view_resources.h>

#include <platform/codepage.h>
#include <platform/ui/cursors.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace ORVA::SHP
{
namespace
{
// Section of the style file that holds the default styles. While loading, this name is compared
// without regard to case, so the section is never taken for the value styles of a field.
constexpr const wchar_t *kShpDefaultSection = L"DefaultAttributes";
// These six numbers are string ids, looked up through view_resource_mgr().
constexpr uint32_t kShpHasDBF = 155;
constexpr uint32_t kShpNoDBF = 156;
constexpr uint32_t kShpTitleAttribute = 219;
constexpr uint32_t kShpCloseButton = 220;
constexpr uint32_t kShpFilterCsv = 338;
constexpr uint32_t kShpCaptionExport = 348;

// Texts of the table in its code page (0: the ANSI code page).
std::string shp_to_ansi(const CStringW &text, uint32_t code_page)
{
    // Append mode means the output has to start empty. The length is passed explicitly, so the
    // conversion does not depend on finding a terminating NUL.
    std::string out;
    platform::append_encoded(code_page,
                             std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())), out);
    return out;
}

// Inverse of shp_to_ansi for names and values of the table. The text must be a NUL-terminated
// string and not null, because std::string_view measures it; an empty string gives an empty
// result.
CStringW shp_from_ansi(const char *text, uint32_t code_page)
{
    std::wstring out;
    platform::append_decoded(code_page, std::string_view(text), out);
    return CStringW(out.c_str());
}

// Builds the key of one value style: "lineColor" and 3 give "lineColor3". Numbering starts at 0.
CStringW shp_numbered_key(const wchar_t *key, int i)
{
    CStringW text;
    text.Format(L"%s%d", key, i);
    return text;
}

int shp_read_int(const wchar_t *file, const wchar_t *section, const wchar_t *key, int def)
{
    return static_cast<int>(GetLocalProfileInt(file, section, key, def));
}

// Packs the channels as COLORREF expects them, with red in the lowest byte: {0, 0, 255, 255}
// becomes 0xFF0000, which is blue. Alpha has no place in the result and is dropped.
platform::COLORREF shp_colorref(const color_4<unsigned char> &c) noexcept
{
    return platform::COLORREF(c.r) | platform::COLORREF(c.g) << 8 | platform::COLORREF(c.b) << 16;
}

// Alpha counts here although shp_colorref drops it, so a change of transparency alone still passes
// through the setters and marks the styles as modified.
bool shp_same_colour(const color_4<unsigned char> &a, const color_4<unsigned char> &b) noexcept
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool shp_same_line(const shape_line_style &a, const shape_line_style &b) noexcept
{
    return a.style == b.style && a.width == b.width && shp_same_colour(a.colour, b.colour);
}

bool shp_same_fill(const shape_fill_style &a, const shape_fill_style &b) noexcept
{
    return a.kind == b.kind && a.pattern == b.pattern && shp_same_colour(a.colour, b.colour);
}

// Counts the NUL-separated names of a profile listing.
size_t shp_count_names(const CStringW &list)
{
    // The list holds its NULs inside the string, so the end comes from GetLength() and not from
    // the first NUL. For "lineColor" and "count", each followed by a NUL, the length is 16: the
    // steps are 10 and 6, and the count is 2. Empty names are stepped over without being counted.
    size_t n = 0;
    for (const wchar_t *p = list.GetString(), *end = p + list.GetLength(); p < end; p += std::wcslen(p) + 1)
        if (*p != 0)
            ++n;
    return n;
}
} // namespace

// --- Construction, properties ---------------------------------------------------------------------------

Shape::Shape()
    : m_attributes(this), m_line_style(shape_line_style{0, 2, {0, 0, 255, 255}}),
      m_fill_style(shape_fill_style{0, 0, {0, 255, 0, 255}}),
      m_point_color(color_4<unsigned char>{255, 0, 0, 255})
{
    // The starting defaults are a blue line, a green fill and red points, and they remain wherever
    // the style file has no key. The fill and point properties keep a name derived from their
    // value, so update_name() follows each direct change of them in this file.
    m_fill_style.update_name();
    m_point_color.update_name();
}

// Last chance to write pending changes: save_attributes() looks at the modified flags and the save
// options itself and does nothing for a shape without a file name.
Shape::~Shape()
{
    // A failed write has been logged; nothing else can be done from here.
    (void)save_attributes();
}

const ORVA_PROPERTY_MAP &Shape::GetPropertyMap() const
{
    // Built on the first call and shared by all shapes afterwards; a filled map.entries marks it
    // as done. Both objects are static, so they outlive the call that fills them.
    static ORVA_PROPERTY_MAP map;
    static std::vector<ORVA_PROPERTY_MAP_ENTRY> entries;
    if (map.entries)
        return map;
    const resource_mgr *r = &view_resource_mgr();
    _AddPropertyMapEntry(this, entries, m_filename, L"filename", 147, 0x2E000000u, 0, r);
    _AddPropertyMapEntry(this, entries, m_attributes, L"attributes", 151, 0x08000000u, 0, r);
    // The default styles show their values in the grid, where OnPropAfterEdit takes their edits;
    // they are neither loaded nor saved through the map (the style file keeps them).
    _AddPropertyMapEntry(this, entries, m_line_style, L"lineStyle", 148, 0x06000000u, 0, r);
    _AddPropertyMapEntry(this, entries, m_fill_style, L"fillStyle", 149, 0x06000000u, 0, r);
    _AddPropertyMapEntry(this, entries, m_point_color, L"pointColor", 150, 0x06000000u, 0, r);
    _FinishPropertyMapEntry(map, entries);
    return map;
}

// The table button needs at least one record and one field, the same condition under which
// dBASEDialog() agrees to open. Other properties are always enabled.
bool Shape::OnPropIsEnabled(CORVAPropertyExchange &px)
{
    if (px(m_attributes))
        return !m_objects.empty() && !m_fields.empty();
    return true;
}

// The returned pointer refers to the text inside buf, so it is valid only as long as the caller
// keeps buf alive and unchanged. A missing shape reads like one without a table.
const wchar_t *CORVAShapePropertyAttributes::GetTextRaw(uint32_t, int64_t, CStringW &buf) const
{
    const Shape *shape = m_value;
    const bool has = shape != nullptr && shape->record_count() > 0 && shape->field_count() > 0;
    const scoped_resource_module module(view_module_handle());
    buf = view_resource_mgr().getString(has ? kShpHasDBF : kShpNoDBF);
    return buf.GetString();
}

void CORVAShapePropertyAttributes::OnButtonClicked(IORVAPropertyGridSite &)
{
    if (m_value != nullptr)
        m_value->dBASEDialog();
}

// Applies an edit made in the grid. The property already holds the new value here, so
// set_line_style() and its siblings would find it equal and return early; the layers are therefore
// updated directly.
void Shape::OnPropAfterEdit(CORVAPropertyExchange &px)
{
    if (px(m_line_style) || px(m_fill_style))
    {
        // A null ident addresses the default style. Value styles carry idents from 1 upwards, so
        // the two cannot collide.
        m_shape->set_linestyle(nullptr, *m_line_style);
        m_shape->set_fillstyle(nullptr, *m_fill_style);
        m_lines3d->set_linestyle(nullptr, *m_line_style);
        m_lines3d->set_fillstyle(nullptr, *m_fill_style);
        attributes_modified();
    }
    else if (px(m_point_color))
    {
        update_point_style();
        attributes_modified();
    }
}

// Gives the geometry and the default colour that stand for the whole shape. On false neither
// output has been written, so callers must not read them without a value of their own.
bool Shape::GeometryTypeAndColor(GeometryType &type, platform::COLORREF &colour) const
{
    // The whole mask is compared, not single bits, so exactly one type bit must be set. Bits 3 and
    // 13 together make 8 + 8192 = 8200, which matches no case and returns false, as does an empty
    // mask.
    switch (m_type_bits)
    {
    case 1u << 1:
        type = geometry_point_symbol;
        colour = shp_colorref(*m_point_color);
        return true;
    case 1u << 3:
    case 1u << 13:
        type = geometry_line_string;
        colour = shp_colorref(m_line_style->colour);
        return true;
    case 1u << 5:
    case 1u << 15:
        type = geometry_polygon;
        colour = shp_colorref(m_fill_style->colour);
        return true;
    default:
        return false;
    }
}

// Index -1 means no image from the list: it is used where GeometryTypeAndColor() supplies a colour
// to show instead. Otherwise the shape gets the list's entry 5, or -1 as well if no indices were
// passed.
bool Shape::IconImageIndex(bool, const IconIndices *indices, int &index) const
{
    GeometryType type;
    platform::COLORREF colour;
    if (GeometryTypeAndColor(type, colour))
        index = -1;
    else
        index = indices != nullptr ? indices->entry(5) : -1;
    return true;
}

// --- Style file ----------------------------------------------------------------------------------------

bool Shape::load_attributes(const pathname &path)
{
    // Reads the default section first, then one section per field. The code page and the field
    // list must be in place beforehand, since section names are matched against the encoded field
    // names. The layers are not touched here, only the members.
    const wchar_t *file = path.c_str();
    shape_line_style line = *m_line_style;
    // The current value serves as the fallback for a missing key, so an incomplete or absent file
    // leaves these defaults as they are.
    line.colour = GetLocalProfileColor(file, kShpDefaultSection, L"lineColor", line.colour);
    // Hand-edited numbers are forced into range: a width of 0 becomes 1 and 9 becomes 5, while a
    // style of 7 becomes 5.
    line.width = std::clamp(shp_read_int(file, kShpDefaultSection, L"lineWidth", line.width), 1, 5);
    line.style = std::clamp(shp_read_int(file, kShpDefaultSection, L"lineStyle", line.style), 0, 5);
    *m_line_style = line;
    m_fill_style->colour = GetLocalProfileColor(file, kShpDefaultSection, L"fillColor", m_fill_style->colour);
    m_fill_style.update_name();
    *m_point_color = GetLocalProfileColor(file, kShpDefaultSection, L"pointColor", *m_point_color);
    m_point_color.update_name();
    m_point_frame_color =
        GetLocalProfileColor(file, kShpDefaultSection, L"pointFrameColor", m_point_frame_color);
    m_point_marker_type = static_cast<point_marker_type>(
        shp_read_int(file, kShpDefaultSection, L"pointMarkerType", m_point_marker_type));
    m_point_marker_size = shp_read_int(file, kShpDefaultSection, L"pointMarkerSize", m_point_marker_size);
    // Unlike the styles above, the fit mode and the attribute name do not fall back to their
    // current values: without a key they become 1 and empty.
    m_fit_mode = shp_read_int(file, kShpDefaultSection, L"fitMode", 1);
    m_particular_attribute_name =
        GetLocalProfileString(file, kShpDefaultSection, L"particularAttributeName", L"");

    // Values from an earlier load must not survive. Legend items copy colour and ident from these
    // styles, so init_legend() has to run after a load for the legend to match.
    m_value_styles.clear();
    const CStringW sections = GetLocalProfileSectionNames(file);
    for (const wchar_t *name = sections.GetString(), *end = name + sections.GetLength(); name < end;
         name += std::wcslen(name) + 1)
    {
        // A section counts only if it bears the name of an existing field; leftovers for fields
        // the table does not have are ignored.
        if (*name == 0 || CStringW(name).CompareNoCase(kShpDefaultSection) == 0 ||
            find_field_desc(shp_to_ansi(CStringW(name), m_code_page).c_str()) < 0)
            continue;
        // Values beyond the keys the section holds are all empty, so a huge count costs nothing.
        const int count = shp_read_int(file, name, L"count", 0);
        if (count <= 0)
            continue;
        // Limits the loop by what the section can hold: a count of 1000000 in a section of 19 keys
        // leads to 19 rounds.
        const int last = static_cast<int>(
            std::min<size_t>(size_t(count), shp_count_names(GetLocalProfileKeyNames(file, name))));
        // The entry is created only now, so sections without a positive count leave no empty set
        // of styles behind.
        FieldStyles &styles = m_value_styles[CStringW(name)];
        for (int i = 0; i < last; ++i)
        {
            // Surrounding blanks are removed before the value becomes a lookup key. Blank values
            // are skipped but keep their number: with "A" at 0, nothing at 1 and "B" at 2, the
            // styles get the idents 1 and 3.
            CStringW value = GetLocalProfileString(file, name, shp_numbered_key(L"value", i), L"");
            value.Trim();
            if (value.IsEmpty())
                continue;
            // The key is the value in the table's code page. If it occurs twice, the entry is kept
            // and the later number overwrites its style: "A" at 0 and again at 3 ends with the
            // keys numbered 3 and the ident 4.
            auto [it, added] = styles.try_emplace(shp_to_ansi(value, m_code_page));
            // The file has no keys for the kind and pattern of a value's fill, so they are set
            // once here. The colour is carried over and then replaced by the load below.
            if (added)
                it->second.fill_style = shape_fill_style{0, 40, it->second.fill_style.colour};
            load_attributes(path, name, i, it->second);
        }
    }
    return true;
}

// Fills one value style from the keys numbered i. Each missing key takes the shape's default,
// which is why the default section must have been read before any value section.
void Shape::load_attributes(const pathname &path, const wchar_t *section, int i, ValueStyle &style) const
{
    const wchar_t *file = path.c_str();
    style.line_style.colour =
        GetLocalProfileColor(file, section, shp_numbered_key(L"lineColor", i), m_line_style->colour);
    style.line_style.width =
        std::clamp(shp_read_int(file, section, shp_numbered_key(L"lineWidth", i), m_line_style->width), 1, 5);
    style.line_style.style =
        std::clamp(shp_read_int(file, section, shp_numbered_key(L"lineStyle", i), m_line_style->style), 0, 5);
    style.fill_style.colour =
        GetLocalProfileColor(file, section, shp_numbered_key(L"fillColor", i), m_fill_style->colour);
    style.point_color =
        GetLocalProfileColor(file, section, shp_numbered_key(L"pointColor", i), *m_point_color);
    style.point_frame_color =
        GetLocalProfileColor(file, section, shp_numbered_key(L"pointFrameColor", i), m_point_frame_color);
    style.marker_type = static_cast<point_marker_type>(
        shp_read_int(file, section, shp_numbered_key(L"pointMarkerType", i), m_point_marker_type));
    style.marker_size =
        shp_read_int(file, section, shp_numbered_key(L"pointMarkerSize", i), m_point_marker_size);
    // The number is shifted by one because ident 0 would be a null pointer, which stands for the
    // default style. The pointer is only a tag to compare, never an address to follow.
    style.ident = reinterpret_cast<const void *>(static_cast<uintptr_t>(i) + 1);
}

// Writes the default section only; the value sections and particularAttributeName are read by
// load_attributes() but not written here.
bool Shape::save_attributes(const pathname &path) const
{
    const wchar_t *file = path.c_str();
    // The chain stops at the first key that fails, so the keys before it may already be in the
    // file when false is returned.
    const bool written =
        WriteLocalProfileColor(file, kShpDefaultSection, L"lineColor", m_line_style->colour) != 0 &&
        WriteLocalProfileInt(file, kShpDefaultSection, L"lineWidth", m_line_style->width) != 0 &&
        WriteLocalProfileInt(file, kShpDefaultSection, L"lineStyle", m_line_style->style) != 0 &&
        WriteLocalProfileColor(file, kShpDefaultSection, L"fillColor", m_fill_style->colour) != 0 &&
        WriteLocalProfileColor(file, kShpDefaultSection, L"pointColor", *m_point_color) != 0 &&
        WriteLocalProfileColor(file, kShpDefaultSection, L"pointFrameColor", m_point_frame_color) != 0 &&
        WriteLocalProfileInt(file, kShpDefaultSection, L"pointMarkerType", m_point_marker_type) != 0 &&
        WriteLocalProfileInt(file, kShpDefaultSection, L"pointMarkerSize", m_point_marker_size) != 0 &&
        WriteLocalProfileInt(file, kShpDefaultSection, L"fitMode", m_fit_mode) != 0;
    if (!written)
        ORVASysLog(syslog_error, L"Shape: the style file %s could not be written\n", file);
    return written;
}

bool Shape::save_projection_file() const
{
    // Without a file name there is no place beside which to write, and sources of scheme 1 are not
    // written to either. Both cases return false without a log entry.
    const pathname &main = *m_filename;
    if (main.empty() || m_source_scheme == 1)
        return false;
    pathname target(main);
    target.append_suffix(L".prj", true);
    const OGC::WKT::CoordinateSystem projection(m_cs);
    // The projection goes to a temporary file first and takes the target's name only once it is
    // complete, so a failed write does not leave a half-written projection under the final name.
    pathname temporary;
    bool saved = false;
    // An empty coordinate system is never written; it ends in the same error branch as a failed
    // write.
    if (projection.kind != OGC::WKT::CoordinateSystem::kind_empty &&
        temporary.temporary_file_name(target.c_str(), L"prj"))
    {
        saved = projection.save(temporary) && temporary.rename_file(target, true);
        // Reached if either the save or the rename failed; the temporary file would otherwise stay
        // behind.
        if (!saved)
            temporary.delete_file();
    }
    // The flag is cleared only on success, so a later save tries again. This applies to the style
    // flag in save_attributes() too.
    if (saved)
        m_projection_modified = false;
    else
        ORVASysLog(syslog_error, L"Shape: the projection file %s could not be written\n", target.c_str());
    return saved;
}

bool Shape::save_attributes() const
{
    const pathname &main = *m_filename;
    if (main.empty() || m_source_scheme == 1)
        return false;
    // The two files are independent: a failed projection does not keep the styles from being
    // written, but the result is true only if nothing that was due has failed.
    bool ok = true;
    // A projection file found beside the shape is left alone; one is written only where none was
    // present.
    if (m_save_projection && m_projection_modified && !m_projection_file_present)
        ok = save_projection_file();
    if (m_save_attributes && m_attributes_modified)
    {
        pathname style_path(main);
        style_path.append_suffix(L".atr", true);
        if (save_attributes(style_path))
            m_attributes_modified = false;
        else
            ok = false;
    }
    return ok;
}

// Returns whether the system changed. An equal one does not set the modified flag, so assigning
// the same system again causes no file to be written.
bool Shape::set_cs(const CoordinateSystem &system)
{
    if (system == m_cs)
        return false;
    m_cs = system;
    m_projection_modified = true;
    return true;
}

// --- Default styles --------------------------------------------------------------------------------------

void Shape::attributes_modified()
{
    // Set before the checks on the tree, because the change has to be saved even when no tree
    // shows the shape.
    m_attributes_modified = true;
    // The item's glyph shows the default colour: repaint its row.
    if (m_tree == nullptr || m_tree->GetSafeHwnd() == nullptr)
        return;
    const CORVATreeItem item = CORVATreeItem(platform::TVI_ROOT, m_tree).FindItem(this);
    if (!item.IsItem())
        return;
    // The tree view takes the item in the rectangle it fills.
    RECT row{};
    HTREEITEM handle = item.TreeItem();
    // The message reads the handle from the start of the rectangle it later overwrites. Copying
    // the bytes places it there without accessing the RECT through a pointer of another type.
    std::memcpy(&row, &handle, sizeof handle);
    // Zero as the first argument asks for the whole row, not just the text. The message returns 0
    // for an item that is not visible, for example under a collapsed parent, and then there is
    // nothing to repaint.
    if (m_tree->SendMessage(platform::TVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) != 0)
        m_tree->InvalidateRect(&row);
}

void Shape::dBASEDialog()
{
    // Repeats the test of OnPropIsEnabled(), since this method can also be called without the
    // grid.
    if (m_objects.empty() || m_fields.empty())
        return;
    const scoped_resource_module module(view_module_handle());
    // The dialog works on info by reference, so info is declared first and outlives it. CdBASEInfo
    // supplies the captions, fills the grid and handles the export button.
    CdBASEInfo info(this);
    CORVAGenericMatrixInputDialog dialog(info);
    dialog.DoModal();
}

// --- The attribute table's grid ----------------------------------------------------------------------------

CString CdBASEInfo::caption()
{
    return view_resource_mgr().getString(kShpTitleAttribute);
}

CString CdBASEInfo::cancel_button_caption()
{
    return view_resource_mgr().getString(kShpCloseButton);
}

CString CdBASEInfo::custom_button_caption()
{
    return view_resource_mgr().getString(kShpCaptionExport);
}

void CdBASEInfo::setup(CORVAMatrixCtrl &matrix)
{
    const platform::ui::wait_cursor wait;
    const std::vector<FieldDesc> &fields = m_shape->fields();
    const std::vector<intrusive_ptr<Object>> &objects = m_shape->objects();
    const int cols = static_cast<int>(fields.size());
    // The grid counts rows in int, so a larger number of records is cut to the greatest int
    // instead of wrapping to a negative one.
    const int rows = static_cast<int>(std::min<size_t>(objects.size(), std::numeric_limits<int>::max()));
    // Drawing is off while the cells are filled, otherwise each change could repaint the control.
    // It must be switched on again below.
    matrix.SetRedraw(false);
    matrix.set_rowcol_max(rows, cols);
    // Grid cells count from 1 because row 0 holds the field names, whereas fields and objects
    // count from 0: column 1 shows fields[0].
    for (int c = 1; c <= cols; ++c)
    {
        const FieldDesc &field = fields[static_cast<size_t>(c - 1)];
        matrix.set_text_align(0, c, Shape::table_alignment(field.type), false);
        matrix.set_text(0, c, shp_from_ansi(field.name, m_shape->code_page()).GetString());
    }
    for (int r = 1; r <= rows; ++r)
    {
        const Object &object = *objects[static_cast<size_t>(r - 1)];
        for (int c = 1; c <= cols; ++c)
        {
            const FieldDesc &field = fields[static_cast<size_t>(c - 1)];
            matrix.set_text_align(r, c, Shape::table_alignment(field.type), false);
            // Cell texts are converted from the table's code page one by one; the records
            // themselves keep their original bytes.
            matrix.set_text(r, c, shp_from_ansi(object.text(field), m_shape->code_page()).GetString());
            // The table is shown, never changed: its editor opens read-only.
            matrix.set_readonly(r, c, true);
        }
    }
    matrix.SetRedraw(true);
    // Every column as wide as its widest text and its name, with the control's margin.
    matrix.adjust_all_column_widths(0, 0);
    matrix.set_pos(1, 1);
}

// Asks for a target and exports the whole table there. A shape without a file name opens the
// chooser with no proposed name and no initial folder.
void CdBASEInfo::on_custom_button()
{
    const pathname &source = m_shape->filename();
    pathname proposed;
    if (!source.empty())
    {
        proposed = source;
        proposed.append_suffix(L".csv", true);
    }
    const CStringW filter = view_resource_mgr().getString(kShpFilterCsv);
    // The overwrite prompt belongs here because export_csv() replaces an existing target without
    // asking.
    CORVAFileDialog chooser(0, L"csv", proposed.empty() ? nullptr : proposed.c_str(), filter.GetString(),
                            platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY |
                                platform::OFN_NOCHANGEDIR | platform::OFN_PATHMUSTEXIST |
                                platform::OFN_ENABLESIZING);
    if (!source.empty())
        chooser.SetInitialFolder(source.dirname());
    if (chooser.DoModal() != platform::IDOK)
        return;
    CStringW message;
    bool written = false;
    {
        // The inner block ends the wait cursor before a message box can appear.
        const platform::ui::wait_cursor wait;
        written = m_shape->export_csv(chooser.GetPathName(), &message);
    }
    // The dialog stays open either way.
    if (!written && !message.IsEmpty())
        ORVAMessageBox(message, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// Chooses the alignment from the dBASE field type: numeric and float fields share one, logical
// fields have their own, and all other types, such as character and date, get the third.
int Shape::table_alignment(char type) noexcept
{
    if (type == 'F' || type == 'N')
        return 4;
    return type == 'L' ? 3 : 2;
}

void Shape::update_point_style()
{
    // The point layer takes its style as one compound value, so a change of any single part sends
    // all of them again. The point colour also serves as text and background colour; only the
    // outline differs.
    __gls_compound_point_style style;
    style.ident = nullptr;
    style.fill_color = *m_point_color;
    style.outline_color = m_point_frame_color;
    style.marker_type = m_point_marker_type;
    style.size = m_point_marker_size;
    style.text_color = *m_point_color;
    style.back_color = *m_point_color;
    style.font = 2;
    style.visible = true;
    m_points->set_style(style);
}

// Like the setters below, it returns early on an equal value. This avoids both a repaint and a
// modified flag that would rewrite the style file for nothing.
void Shape::set_line_style(const shape_line_style &style)
{
    if (shp_same_line(style, *m_line_style))
        return;
    *m_line_style = style;
    m_shape->set_linestyle(nullptr, style);
    m_lines3d->set_linestyle(nullptr, style);
    attributes_modified();
}

void Shape::set_fill_style(const shape_fill_style &style)
{
    if (shp_same_fill(style, *m_fill_style))
        return;
    *m_fill_style = style;
    // The stored name has to follow the new value, as OnPropAfterEdit() is not involved when a
    // setter is called from code.
    m_fill_style.update_name();
    m_shape->set_fillstyle(nullptr, style);
    m_lines3d->set_fillstyle(nullptr, style);
    attributes_modified();
}

void Shape::set_point_color(const color_4<unsigned char> &colour)
{
    if (shp_same_colour(colour, *m_point_color))
        return;
    *m_point_color = colour;
    m_point_color.update_name();
    update_point_style();
    attributes_modified();
}

void Shape::set_point_frame_color(const color_4<unsigned char> &colour)
{
    if (shp_same_colour(colour, m_point_frame_color))
        return;
    m_point_frame_color = colour;
    update_point_style();
    attributes_modified();
}

void Shape::set_point_marker_type(point_marker_type type)
{
    if (type == m_point_marker_type)
        return;
    m_point_marker_type = type;
    update_point_style();
    attributes_modified();
}

void Shape::set_point_marker_size(int32_t size)
{
    if (size == m_point_marker_size)
        return;
    m_point_marker_size = size;
    update_point_style();
    attributes_modified();
}

// --- Legend
// ---------------------------------------------------------------------------------------------------

CORVAShapeLegendImpl::CORVAShapeLegendImpl(const wchar_t *value, Shape *shape, platform::COLORREF colour,
                                           GeometryType type, const void *ident)
    : CORVAShapeItemImpl(value), m_shape(shape), m_colour(colour), m_type(type), m_ident(ident)
{
}

// A legend item always shows its own colour, so it never takes an image from the list.
bool CORVAShapeLegendImpl::IconImageIndex(bool, const IconIndices *, int &index) const
{
    index = -1;
    return true;
}

bool CORVAShapeLegendImpl::GeometryTypeAndColor(GeometryType &type, platform::COLORREF &colour) const
{
    type = m_type;
    colour = m_colour;
    return true;
}

// Shows or hides everything drawn with this item's ident: first in the three layers, then in the
// shape's objects. An unchanged state returns at once. The shape's own visibility is left to
// Shape::set_visible().
void CORVAShapeLegendImpl::set_visible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_shape != nullptr)
    {
        m_shape->get_shape().set_item_visible(m_ident, visible);
        m_shape->get_points().set_item_visible(m_ident, visible);
        m_shape->get_lines3d().set_item_visible(m_ident, visible);
        m_shape->update_visible(visible, m_ident);
    }
}

void Shape::init_legend()
{
    // Old items go first, so each early return below leaves an empty legend and not an outdated
    // one.
    m_legends.clear();
    GeometryType type = geometry_point;
    platform::COLORREF unused;
    // Shapes without a single known type still get legend items; they use geometry_point and the
    // white set below.
    if (!GeometryTypeAndColor(type, unused))
        type = geometry_point;
    // Two conditions must hold: the chosen attribute is a field of this table, and the style file
    // supplied values for it.
    if (find_field_desc(shp_to_ansi(m_particular_attribute_name, m_code_page).c_str()) < 0)
        return;
    const auto section = m_value_styles.find(m_particular_attribute_name);
    if (section == m_value_styles.end())
        return;
    for (const auto &[value, style] : section->second)
    {
        platform::COLORREF colour = 0xFFFFFF;
        if (type == geometry_line_string)
            colour = shp_colorref(style.line_style.colour);
        else if (type == geometry_polygon)
            colour = shp_colorref(style.fill_style.colour);
        else if (type == geometry_point_symbol)
            colour = shp_colorref(style.point_color);
        // The value is decoded for display, while the ident is passed on unchanged, since it links
        // the item to the geometry drawn in that style.
        m_legends.push_back(intrusive_ptr<CORVAShapeLegendImpl>(new CORVAShapeLegendImpl(
            shp_from_ansi(value.c_str(), m_code_page).GetString(), this, colour, type, style.ident)));
    }
}

// --- Visibility
// ---------------------------------------------------------------------------------------------

void Shape::update_visible(bool visible, const void *ident)
{
    // The objects receive the ident as well and decide for themselves whether it concerns them.
    for (const intrusive_ptr<Object> &object : m_objects)
        object->update_visible(visible, ident);
}

// Switches the shape and its three layers only. The legend items keep their state, which
// set_visible() for a single item relies on.
void Shape::set_shape_visible(bool visible)
{
    m_visible = visible;
    m_shape->set_visible(visible);
    m_points->set_visible(visible);
    m_lines3d->set_visible(visible);
}

// Switches the shape together with all its legend items, so that both agree afterwards.
void Shape::set_visible(bool visible)
{
    set_shape_visible(visible);
    for (const intrusive_ptr<CORVAShapeLegendImpl> &legend : m_legends)
        legend->set_visible(visible);
}

// Handles a click on either the shape itself or one of its legend items. Items of any other kind,
// and null, are ignored.
void Shape::set_visible(const intrusive_ptr<CORVAShapeItemImpl> &item, bool visible)
{
    if (item.get() == this)
    {
        set_visible(visible);
        return;
    }
    auto *legend = dynamic_cast<CORVAShapeLegendImpl *>(item.get());
    if (legend == nullptr)
        return;
    // Only items in this shape's own list are switched; a legend item of another shape is not
    // changed here.
    if (std::find_if(m_legends.begin(), m_legends.end(),
                     [&](const auto &own) { return own.get() == legend; }) != m_legends.end())
        legend->set_visible(visible);
    // The shape follows its legend: with three items, hiding two keeps it visible, hiding the
    // third hides it, and showing any one brings it back.
    const bool any =
        std::any_of(m_legends.begin(), m_legends.end(), [](const auto &own) { return own->IsVisible(); });
    set_shape_visible(any);
}

void Shape::detach()
{
    m_shape->detach();
    m_points->detach();
    m_lines3d->detach();
}

// --- CSV
// --------------------------------------------------------------------------------------------------------

bool Shape::export_csv(const pathname &target, CStringW *message) const
{
    // The table is written to a temporary file that takes the target's name only when complete, so
    // an error while writing leaves an existing target as it was. The message is optional and may
    // be null.
    pathname temporary;
    if (!temporary.temporary_file_name(target.c_str(), L"csv"))
    {
        if (message != nullptr)
        {
            const scoped_resource_module module(view_module_handle());
            *message = view_resource_mgr().getString(L"createTempFileFailedNoArgs");
        }
        return false;
    }
    csv_file_writer writer;
    // The texts in the code page they were read in; a UTF-8 table without a mark, as it was.
    const int32_t encoding =
        m_code_page == platform::CP_UTF8 ? text_encoding::utf8_no_mark : static_cast<int32_t>(m_code_page);
    bool ok = writer.open(encoding, temporary, false, 0x80);
    const size_t n = m_fields.size();
    // A value that needs quotes keeps its own line feeds: only the line ends become CR LF.
    const auto put = [&](size_t i, const CStringW &text)
    {
        if (!writer.is_escape_required(text.GetString()))
            ok = writer.putraw(text.GetString());
        else
        {
            ok = writer.putraw(L'"');
            for (const wchar_t *unit = text.GetString(); ok && *unit != 0; ++unit)
                ok = (*unit != L'"' || writer.putraw(L'"')) && writer.put_verbatim(*unit);
            ok = ok && writer.putraw(L'"');
        }
        ok = ok && (i + 1 < n ? writer.put_separator() : writer.put_newline());
    };
    // The first line holds the field names; each record follows as one row with the fields in the
    // same order.
    for (size_t i = 0; ok && i < n; ++i)
        put(i, shp_from_ansi(m_fields[i].name, m_code_page));
    for (const intrusive_ptr<Object> &object : m_objects)
        for (size_t i = 0; ok && i < n; ++i)
            put(i, shp_from_ansi(object->text(m_fields[i]), m_code_page));
    // close() stands first so that it runs even after an error: the file must be closed before it
    // can be renamed or deleted, and a failure while closing counts as a failed export.
    ok = writer.close() && ok;
    if (!ok && message != nullptr)
        *message = writer.get_error_message();
    // If only the rename fails, the writer has no error to report, so the message names the target
    // path instead.
    if (ok && !temporary.rename_file(target, true))
    {
        ok = false;
        if (message != nullptr)
            message->Format(L"%s", target.c_str());
    }
    // Covers every failure after the temporary file was created, including the rename.
    if (!ok)
        temporary.delete_file();
    return ok;
}
} // namespace ORVA::SHP
