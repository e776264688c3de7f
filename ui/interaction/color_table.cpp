// Colour tables: the definitions and their images, the registry read from "colorTables", the
// setting of one use in XML, and the combo box that lists the tables as colour bars.
#include <orva/color_conversion.h>
#include <orva/syslog.h>
#include <orva/ui/color_table.h>
#include <orva/ui/dib_section.h>
#include <orva/ui/log_buffer.h>
#include <orva/ui/view_resources.h>
#include <orva/ui/window_dc.h>
#include <orva/xml_configuration.h>
#include <orva/xml_node_io.h>

#include <platform/ui/window_table.h>

#include <algorithm>
#include <cstring>

namespace ORVA
{
namespace
{
// A warning of the library's texts in the open log buffer; none is shown without one.
void color_table_warning(unsigned id, const wchar_t *argument)
{
    if (CORVALogBuffer::IsActive())
        CORVALogBuffer::Warning(view_resource_mgr().formatString(id, argument));
}

// The attribute's trimmed text; false when the element has no such attribute.
bool color_table_text(const CXmlAttributeReader &reader, const wchar_t *name, CStringW &text)
{
    // An absent attribute leaves text untouched, so callers can preset a default and ignore the
    // result.
    xml::textNodeValue value;
    reader._Init(value, name);
    if (static_cast<const wchar_t *>(value) == nullptr)
        return false;
    text = value.trimmedString();
    return true;
}

// Compares storage, not pixels: two images with equal colours in separate blocks differ, and two
// empty images do not match. This is how a use of a table is recognised as its mirrored form.
bool color_table_same_block(const image_buffer &a, const image_buffer &b) noexcept
{
    return !a.empty() && !b.empty() && a.buffer().cdata() == b.buffer().cdata();
}
} // namespace

// ---- definition -----------------------------------------------------------------------------

void CORVAColorTableDefImpl::Copy(const CORVAColorTableDefImpl &other)
{
    // The mirror is taken over with the image, so the copy needs no rebuild and its images still
    // match by storage those of the source.
    m_name = other.m_name;
    m_file_name = other.m_file_name;
    m_image = other.m_image;
    m_mirror_image = other.m_mirror_image;
    m_minimum = other.m_minimum;
    m_maximum = other.m_maximum;
    m_discrete = other.m_discrete;
}

bool CORVAColorTableDefImpl::operator==(const CORVAColorTableDefImpl &other) const
{
    // The images are left out: the file name stands for them, so two definitions loaded separately
    // from one file can be equal.
    return m_name == other.m_name && m_file_name == other.m_file_name && m_minimum == other.m_minimum &&
           m_maximum == other.m_maximum && m_discrete == other.m_discrete;
}

bool CORVAColorTableDefImpl::Load(const color_table_folders &folders, const CXmlAttributeReader &reader)
{
    // A name and a file name are required; the limits and the discrete flag are optional. The
    // limits stay text here, without a check that they are numbers.
    if (!color_table_text(reader, L"name", m_name) || m_name.IsEmpty())
        return false;
    pathname file;
    if (!reader.getPathName(L"filename", file) || file.empty())
        return false;
    // Must be set before LoadImageW, which searches for this member and takes no file name of its
    // own.
    m_file_name = file;
    color_table_text(reader, L"minValue", m_minimum);
    color_table_text(reader, L"maxValue", m_maximum);
    m_discrete = false;
    reader.getBool(L"discrete", m_discrete);
    return LoadImageW(folders);
}

bool CORVAColorTableDefImpl::FindImageFilePath(const color_table_folders &folders, pathname &path) const
{
    // The first folder that holds the file wins, so the order in which folders were added decides
    // between files of the same name.
    for (const pathname &folder : folders)
    {
        const pathname candidate = m_file_name.combine(folder.get_full_pathname());
        if (candidate.exists())
        {
            path = candidate;
            return true;
        }
    }
    return false;
}

bool CORVAColorTableDefImpl::LoadImageW(const color_table_folders &folders)
{
    // m_image is assigned after the file was found, read and checked, so a failure up to there
    // keeps the former image. The mirror is then made from the new one.
    pathname path;
    if (!FindImageFilePath(folders, path))
    {
        color_table_warning(315, m_file_name.c_str());
        return false;
    }
    image_buffer image;
    if (!image.load(path, load_no_alpha))
    {
        ORVASysLog(syslog_error, L"load colorTable: load image failed: %s\n", m_file_name.c_str());
        color_table_warning(325, m_file_name.c_str());
        return false;
    }
    // Other depths are refused because the mirror is built by copying pixels of 3 bytes.
    if (image.bi()->biBitCount != 24)
    {
        ORVASysLog(syslog_error, L"load colorTable: unsupported format: %s\n", m_file_name.c_str());
        color_table_warning(327, m_file_name.c_str());
        return false;
    }
    m_image = image;
    return CreateReverseImage();
}

bool CORVAColorTableDefImpl::CreateReverseImage()
{
    const int width = m_image.bi()->biWidth;
    image_buffer mirror;
    if (!mirror.create24(size2i{width, 1}))
    {
        ORVASysLog(syslog_error, L"load colorTable: create reverse image failed: %s\n", m_file_name.c_str());
        color_table_warning(326, m_file_name.c_str());
        return false;
    }
    // Only the first stored row: the bar is one row of colours, however high its picture.
    const unsigned char *source = static_cast<const image_buffer &>(m_image).pixels();
    unsigned char *target = mirror.pixels();
    // Pixels are copied whole, last to first, so the order of the bytes within a colour is kept.
    // With a width of 256, target pixel 0 comes from source offset 765 and pixel 255 from offset
    // 0.
    for (int j = 0; j < width; ++j)
        std::memcpy(target + 3 * j, source + 3 * (width - 1 - j), 3);
    m_mirror_image = mirror;
    return true;
}

// Makes a table without a file: a ramp of 256 colours in one row, with its mirror. The file name
// is not touched.
bool CORVAColorTableDefImpl::CreateDefault(const wchar_t *name)
{
    m_name = name;
    image_buffer image;
    if (!image.create24(size2i{256, 1}))
    {
        ORVASysLog(syslog_error, L"create colorTable: create image failed\n");
        color_table_warning(326, name);
        return false;
    }
    // The colours are COLORREF values, with red in the low byte: 0xFF0000 is blue and 0x0000FF is
    // red.
    const CORVAScaledColor ramp(0xFF0000, 0x0000FF);
    unsigned char *pixels = image.pixels();
    for (int i = 0; i < 256; ++i)
    {
        // Dividing by 255 makes the last pixel ask for exactly 1.0, the end of the ramp; with 256
        // it would stop just short.
        const COLORREF colour = ramp.get(i / 255.0);
        // A 24-bit bitmap stores blue, green, red, so the high byte of the COLORREF goes first:
        // 0xFF0000 is written as FF 00 00.
        pixels[3 * i] = static_cast<unsigned char>((colour >> 16) & 0xFF);
        pixels[3 * i + 1] = static_cast<unsigned char>((colour >> 8) & 0xFF);
        pixels[3 * i + 2] = static_cast<unsigned char>(colour & 0xFF);
    }
    m_image = image;
    return CreateReverseImage();
}

bool CORVAColorTableDefImpl::IsReverseImage(const image_buffer &image) const
{
    return color_table_same_block(image, m_mirror_image);
}

void CORVAColorTableDefImpl::SaveActual(const CXmlNodeWriter &writer, const image_buffer &image) const
{
    // The placeholder name is not written, nor is an empty one. The file name is written as well,
    // unlike in the attribute form below.
    if (!m_name.IsEmpty() && m_name != L"(unnamed)")
        writer.putString(L"name", m_name.GetString());
    writer.putNonEmptyPathName(L"filename", m_file_name);
    if (IsReverseImage(image))
        writer.putBool(L"reverse", true);
}

bool CORVAColorTableDefImpl::SaveActual(const CXmlAttributeWriter &writer, const image_buffer &image) const
{
    // Stores just the name, under the attribute that CORVAColorTableConf::Load looks up again
    // through its finder. The reverse flag appears only when the image in use is the mirror.
    writer.putString(L"colorTable", m_name.GetString());
    if (IsReverseImage(image))
        writer.putBool(L"reverse", true);
    return true;
}

// ---- registry -------------------------------------------------------------------------------

color_table_def_ptr CORVAColorTableDefMgr::CEnumerator::Next()
{
    // Stays at the end once it is there, so further calls keep giving null. The order is that of
    // the map's keys, not of the configuration.
    if (m_at == m_end)
        return nullptr;
    return (m_at++)->second;
}

CORVAColorTableDefMgr::CORVAColorTableDefMgr(CORVAColorTableDefMgr &&other) noexcept
    : m_definitions(std::move(other.m_definitions)), m_folders(std::move(other.m_folders)),
      m_default_name(other.m_default_name)
{
    // A moved-from container is valid but its content is unspecified, so clearing makes the source
    // reliably empty. The default name is copied and remains in both.
    other.m_definitions.clear();
    other.m_folders.clear();
}

CORVAColorTableDefMgr &CORVAColorTableDefMgr::operator=(CORVAColorTableDefMgr &&other) noexcept
{
    // Without this test a self-assignment would reach the clear calls and lose every definition.
    if (this != &other)
    {
        m_definitions = std::move(other.m_definitions);
        m_folders = std::move(other.m_folders);
        m_default_name = other.m_default_name;
        other.m_definitions.clear();
        other.m_folders.clear();
    }
    return *this;
}

bool CORVAColorTableDefMgr::Load(const xml::CConfiguration &configuration)
{
    // The configuration's own folder is used only when no folder was added before. A caller that
    // adds one and still wants this folder has to add it too.
    if (m_folders.empty())
        AddBasePath(pathname(configuration.fileName()).dirname());
    // Emptied first so that a default from an earlier load does not survive; without a default
    // attribute the name falls back to "Seis".
    m_default_name.Empty();
    if (const xml::node_ptr tables = configuration.selectNode(L"colorTables"))
        color_table_text(CXmlAttributeReader(tables), L"default", m_default_name);
    if (m_default_name.IsEmpty())
        m_default_name = L"Seis";
    const xml::node_list_ptr nodes = configuration.selectNodes(L"colorTables", L"colorTable");
    if (!nodes)
        return false;
    for (int32_t i = 0; i < nodes->length(); ++i)
    {
        // The try is inside the loop, so an XML error costs just the entry at hand and the rest is
        // still read.
        try
        {
            color_table_def_ptr definition(new CORVAColorTableDefImpl());
            // A definition that fails to load is left out. A later entry with the same name
            // replaces the earlier one.
            if (definition->Load(m_folders, CXmlAttributeReader(nodes->item(i))))
                m_definitions[definition->name()] = definition;
        }
        catch (const xml::dom_error &error)
        {
            ORVASysLog(syslog_error, L"load colorTables: %s\n", error.message.c_str());
        }
    }
    // Tells whether the registry holds something, which includes definitions from before this
    // call.
    return !m_definitions.empty();
}

bool CORVAColorTableDefMgr::CreateDefault(const wchar_t *name)
{
    // The built-in ramp is for an empty registry; once there are definitions, nothing is added and
    // the result is false.
    if (!m_definitions.empty())
        return false;
    color_table_def_ptr definition(new CORVAColorTableDefImpl());
    if (definition->CreateDefault(name))
        m_definitions[definition->name()] = definition;
    return true;
}

color_table_def_ptr CORVAColorTableDefMgr::Find(const CStringW &key) const
{
    const auto at = m_definitions.find(key);
    return at != m_definitions.end() ? at->second : nullptr;
}

color_table_def_ptr CORVAColorTableDefMgr::GetDefaultColorTableDef() const
{
    // When the default name is not registered, the first definition in key order stands in, so
    // null comes back just for an empty registry.
    if (color_table_def_ptr found = Find(m_default_name))
        return found;
    return m_definitions.empty() ? nullptr : m_definitions.begin()->second;
}

color_table_def_ptr CORVAColorTableDefMgr::FindByFileName(const pathname &path) const
{
    // A linear search, since the map is keyed by name. It compares the file name as given in the
    // definition, not the full path found in the folders.
    for (const auto &[key, definition] : m_definitions)
        if (definition->file_name() == path)
            return definition;
    return nullptr;
}

color_table_def_ptr CORVAColorTableDefMgr::LoadColorTable(const pathname &path, const wchar_t *name)
{
    // A file already registered is returned as it is, and the name passed in is then ignored.
    if (color_table_def_ptr known = FindByFileName(path))
        return known;
    color_table_def_ptr definition(new CORVAColorTableDefImpl());
    definition->set_name(name);
    definition->set_file_name(path);
    if (!definition->LoadImageW(m_folders))
        return nullptr;
    // The key comes from the number of definitions, not from the name: with three registered it is
    // "colorTable(3)". Find therefore needs this key, while name() gives the name passed in.
    CStringW key;
    key.Format(L"colorTable(%Iu)", m_definitions.size());
    m_definitions[key] = definition;
    return definition;
}

void CORVAColorTableDefMgr::AddBasePath(const pathname &folder)
{
    // Folders are searched in the order added. An empty one is dropped, which also leaves Load
    // free to add the configuration's folder.
    if (!folder.empty())
        m_folders.push_back(folder);
}

// ---- setting --------------------------------------------------------------------------------

bool CORVAColorTableConf::operator==(const CORVAColorTableConf &other) const
{
    // Two empty images count as equal here, which color_table_same_block alone would deny. Since
    // the image is compared, the same definition used forward and reversed makes two different
    // settings.
    const bool same_image = image.empty() ? other.image.empty() : color_table_same_block(image, other.image);
    return definition.get() == other.definition.get() && same_image && minimum == other.minimum &&
           maximum == other.maximum && discrete == other.discrete && log_scale == other.log_scale &&
           clamp_to_minimum == other.clamp_to_minimum && clamp_to_maximum == other.clamp_to_maximum;
}

bool CORVAColorTableConf::Load(const CXmlAttributeReader &reader, const IORVAColorTableDefFinder &finder,
                               bool inherit)
{
    color_table_def_ptr found;
    CStringW name;
    // An unknown table name is no error: definition and image stay as they were, the other
    // attributes are still read, and the result is true.
    if (color_table_text(reader, L"colorTable", name))
        found = finder.Find(name);
    const bool inherited = inherit && found;
    // With inherit set, a limit given by the definition goes before the element's own minValue.
    // The attribute is read when the definition has none or is not inherited.
    if (inherited && !found->minimum().IsEmpty())
        minimum = found->minimum();
    else
        color_table_text(reader, L"minValue", minimum);
    if (inherited && !found->maximum().IsEmpty())
        maximum = found->maximum();
    else
        color_table_text(reader, L"maxValue", maximum);
    // The other way round from the limits: the element's own value goes first. The definition's
    // flag is taken when the attribute is absent, not when it is present but unreadable.
    if (!reader.getBool(L"discrete", discrete) && inherited && !reader.hasValue(L"discrete"))
        discrete = found->discrete();
    reader.getBool(L"logScale", log_scale);
    reader.getBool(L"clampToMinValue", clamp_to_minimum);
    reader.getBool(L"clampToMaxValue", clamp_to_maximum);
    if (found)
    {
        // Set beforehand, so an element without the attribute gets the forward image.
        bool reverse = false;
        reader.getBool(L"reverse", reverse);
        definition = found;
        image = reverse ? found->mirror_image() : found->image();
    }
    return true;
}

bool CORVAColorTableConf::Save(const CXmlAttributeWriter &writer) const
{
    if (definition)
        definition->SaveActual(writer, image);
    writer.putNonEmptyString(L"minValue", minimum.GetString());
    writer.putNonEmptyString(L"maxValue", maximum.GetString());
    // Flags are written when they differ from the usual state: discrete and logScale when true,
    // the two clamps when false. An absent attribute thus means linear, continuous and clamped at
    // both ends.
    if (discrete)
        writer.putBool(L"discrete", true);
    if (log_scale)
        writer.putBool(L"logScale", true);
    if (!clamp_to_minimum)
        writer.putBool(L"clampToMinValue", false);
    if (!clamp_to_maximum)
        writer.putBool(L"clampToMaxValue", false);
    return true;
}

void CORVAColorTableConf::Save(const CXmlNodeWriter &writer) const
{
    if (definition)
        definition->SaveActual(writer, image);
    writer.putNonEmptyString(L"minValue", minimum.GetString());
    writer.putNonEmptyString(L"maxValue", maximum.GetString());
    if (discrete)
        writer.putBool(L"discrete", true);
    if (log_scale)
        writer.putBool(L"logScale", true);
    if (!clamp_to_minimum)
        writer.putBool(L"clampToMinValue", false);
    if (!clamp_to_maximum)
        writer.putBool(L"clampToMaxValue", false);
}

bool CORVAColorTableConf::SetImage(const color_table_def_ptr &chosen, bool reverse)
{
    // Null clears the setting's image as well, and the result is then false. Limits and flags are
    // not changed, even if the new definition has its own.
    definition = chosen;
    if (!chosen)
        image = image_buffer();
    else
        image = reverse ? chosen->mirror_image() : chosen->image();
    return !image.empty();
}

// ---- combo box ------------------------------------------------------------------------------

void CORVAColorTableComboBox::add_definition(const CORVAColorTableDefImpl *definition, bool select)
{
    // The list keeps the pointer as the item's data; the box owns no text.
    const int index = AddString(L"");
    if (index < 0)
        return;
    // A bare pointer is stored, which holds no reference, so the definition must live as long as
    // its row. GetSelectedItem and DrawItem turn the number back into the pointer.
    SetItemData(index, reinterpret_cast<uintptr_t>(definition));
    if (select)
        SetCurSel(index);
}

void CORVAColorTableComboBox::InitItems(IORVAColorTableDefEnumerator &enumerator,
                                        const CORVAColorTableDefImpl *selected)
{
    // Rows are added to those already present; the list is not emptied here.
    int count = 0;
    bool chosen = false;
    for (color_table_def_ptr definition = enumerator.Next(); definition; definition = enumerator.Next())
    {
        const bool is_selected = definition.get() == selected;
        add_definition(definition.get(), is_selected);
        chosen = chosen || is_selected;
        ++count;
    }
    if (count > 0 && chosen)
        return;
    // A selected definition that the enumeration did not deliver gets a row of its own at the end,
    // so the box can still show the current choice.
    if (selected != nullptr)
        add_definition(selected, true);
}

void CORVAColorTableComboBox::InitItems(const CORVAColorTableDefMgr &mgr, const CORVAColorTableDefImpl *selected)
{
    CORVAColorTableDefMgr::CEnumerator enumerator(mgr);
    InitItems(enumerator, selected);
}

color_table_def_ptr CORVAColorTableComboBox::GetSelectedItem() const
{
    const int index = GetCurSel();
    if (index < 0)
        return nullptr;
    const uintptr_t data = GetItemData(index);
    // CB_ERR is -1; widening it with its sign gives a value with every bit set, matching the width
    // of the item data. Without that step the comparison could miss it on 64-bit systems.
    if (data == static_cast<uintptr_t>(static_cast<intptr_t>(platform::CB_ERR)) || data == 0)
        return nullptr;
    return color_table_def_ptr(reinterpret_cast<CORVAColorTableDefImpl *>(data));
}

void CORVAColorTableComboBox::DrawItem(platform::ui::DRAWITEMSTRUCT *item)
{
    CDC *dc = item != nullptr ? CDC::FromHandle(static_cast<platform::ui::HDC>(item->hDC)) : nullptr;
    if (dc == nullptr)
        return;
    platform::ui::window_table &table = platform::ui::table();
    const bool selected = (item->itemState & platform::ODS_SELECTED) != 0;
    const bool disabled = (item->itemState & platform::ODS_DISABLED) != 0;
    const COLORREF back = table.sys_color(selected ? platform::COLOR_HIGHLIGHT : platform::COLOR_WINDOW);
    // Selected goes before disabled, so the text keeps its contrast on the highlight colour.
    const COLORREF text = selected   ? table.sys_color(platform::COLOR_HIGHLIGHTTEXT)
                          : disabled ? table.sys_color(platform::COLOR_GRAYTEXT)
                                     : table.sys_color(platform::COLOR_WINDOWTEXT);
    const CRect whole = item->rcItem;
    // An item number of -1 means a box without an item to draw. The row is then painted with no
    // bar and no name, which still clears its background.
    const auto *definition = static_cast<int>(item->itemID) >= 0
                                 ? reinterpret_cast<const CORVAColorTableDefImpl *>(item->itemData)
                                 : nullptr;
    if (item->itemData == static_cast<uintptr_t>(static_cast<intptr_t>(platform::CB_ERR)))
        definition = nullptr;

    // The bar ends at the row's right edge when the row is narrower than kBarWidth. It is filled
    // first, because the picture leaves a margin of 2 pixels inside it.
    CRect bar(whole.left, whole.top, std::min(whole.right, whole.left + kBarWidth), whole.bottom);
    dc->FillSolidRect(&bar, back);
    if (definition != nullptr && !definition->image().empty())
    {
        const image_buffer &image = definition->image();
        CRect inside = bar;
        inside.DeflateRect(2, 2);
        BITMAPINFO info{};
        info.bmiHeader = *image.bi();
        const int old_mode = dc->SetStretchBltMode(platform::ui::HALFTONE);
        // A negative biHeight marks a bitmap stored from the top down, so the absolute value
        // serves as the source height. The header alone describes the picture, as 24-bit bitmaps
        // need no palette.
        StretchDIBits(dc->GetSafeHdc(), inside.left, inside.top, inside.Width(), inside.Height(), 0, 0,
                      image.bi()->biWidth, std::abs(image.bi()->biHeight), image.pixels(), &info,
                      platform::ui::DIB_RGB_COLORS, platform::ui::SRCCOPY);
        dc->SetStretchBltMode(old_mode);
        if (disabled)
        {
            // The system's halftone brush: a checker of black and white pixels, inverted into
            // the bar so it looks greyed.
            platform::ui::CBitmap checker;
            platform::ui::dib_layout layout;
            layout.width = 2;
            layout.height = 2;
            void *bits = nullptr;
            if (checker.CreateDIB(layout, nullptr, &bits) && bits != nullptr)
            {
                auto *p = static_cast<uint32_t *>(bits);
                // White on one diagonal of the 2 by 2 tile, black on the other. PATINVERT combines
                // by exclusive or: a pixel 0xFF0000 under white becomes 0x00FFFF, one under black
                // stays.
                p[0] = p[3] = 0x00FFFFFF;
                p[1] = p[2] = 0;
                platform::ui::CBrush halftone;
                if (halftone.CreatePatternBrush(&checker))
                {
                    const COLORREF old_text = dc->SetTextColor(0);
                    const COLORREF old_back = dc->SetBkColor(0xFFFFFF);
                    platform::ui::CBrush *old_brush = dc->SelectObject(&halftone);
                    dc->PatBlt(bar.left, bar.top, bar.Width(), bar.Height(), platform::ui::PATINVERT);
                    // The brush has to leave the device context before halftone is destroyed at
                    // the end of the block. checker is declared earlier and so outlives the brush
                    // made from it.
                    dc->SelectObject(old_brush);
                    dc->SetBkColor(old_back);
                    dc->SetTextColor(old_text);
                }
            }
        }
    }

    const CRect label(whole.left + kBarWidth, whole.top, whole.right, whole.bottom);
    // WM_GETFONT gives null for a control that was never assigned a font; the stock GUI font is
    // used then, as in MeasureItem, so that height and text agree.
    auto font = reinterpret_cast<platform::ui::HGDIOBJ>(SendMessage(platform::WM_GETFONT));
    platform::ui::CGdiObject *old_font = font != nullptr
                                             ? dc->SelectObject(platform::ui::CGdiObject::FromHandle(font))
                                             : dc->SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
    const COLORREF old_text = dc->SetTextColor(text);
    const COLORREF old_back = dc->SetBkColor(back);
    const CStringW name = definition != nullptr ? definition->name() : CStringW();
    // ETO_OPAQUE fills the label's rectangle with the back colour, so this call also paints the
    // background when the name is empty. A row no wider than the bar has no label.
    if (label.left < label.right)
        dc->ExtTextOut(label.left + 2, label.top + 1, platform::ui::ETO_OPAQUE, &label,
                       std::wstring_view(name.GetString(), static_cast<size_t>(name.GetLength())));
    // Drawn after the bar and the label, which would otherwise paint over it.
    if ((item->itemState & platform::ODS_FOCUS) != 0)
        dc->DrawFocusRect(&whole);
    // The context belongs to the caller, so colours and font are put back as they were found.
    dc->SetBkColor(old_back);
    dc->SetTextColor(old_text);
    if (old_font != nullptr)
        dc->SelectObject(old_font);
}

void CORVAColorTableComboBox::MeasureItem(CWnd *window, platform::ui::MEASUREITEMSTRUCT *measure)
{
    if (window == nullptr || measure == nullptr)
        return;
    CClientDC dc(window);
    auto font = reinterpret_cast<platform::ui::HGDIOBJ>(window->SendMessage(platform::WM_GETFONT));
    platform::ui::CGdiObject *old_font = font != nullptr
                                             ? dc.SelectObject(platform::ui::CGdiObject::FromHandle(font))
                                             : dc.SelectStockObject(platform::ui::DEFAULT_GUI_FONT);
    platform::ui::TEXTMETRICW metrics{};
    // One pixel above and one below the text, to match the offset of 1 at which DrawItem writes
    // it: a font 16 high gives rows of 18. If the metrics cannot be read, the height passed in
    // stays.
    if (dc.GetTextMetrics(&metrics))
        measure->itemHeight = static_cast<unsigned>(metrics.tmHeight + 2);
    // The font must be put back before dc goes out of scope and releases the window's context.
    if (old_font != nullptr)
        dc.SelectObject(old_font);
}
} // namespace ORVA
