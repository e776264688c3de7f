// Colour tables: named colour ramps stored as small images (colour bars) that numeric data is
// coloured by, from the minimum at the left of the bar's first stored row to the maximum at its
// right. A registry reads the definitions from the "colorTables" element of a configuration
// document and finds their images in a list of folders; a setting records which table one use
// takes, reversed or not, with its range and flags; a combo box lists the tables as their bars.
//
// Images are decoded by the kernel's decoders and must have 24 bits per pixel. Failures are
// written to the system log and, while a log buffer is open, added to it as warnings.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/image_buffer.h>
#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/ui/controls.h>

#include <map>
#include <vector>

namespace ORVA
{
class CXmlAttributeReader;
class CXmlAttributeWriter;
class CXmlNodeWriter;
namespace xml
{
class CConfiguration;
}

class CORVAColorTableDefImpl;
using color_table_def_ptr = intrusive_ptr<CORVAColorTableDefImpl>;
using color_table_folders = std::vector<pathname>;

// One definition: its name, its image file as written, the bar and its one-row mirror image,
// the range texts (never parsed here) and whether it is drawn in discrete steps.
class CORVAColorTableDefImpl : public reference_counter_impl<CORVAColorTableDefImpl>
{
public:
    CORVAColorTableDefImpl() = default;
    CORVAColorTableDefImpl(const CORVAColorTableDefImpl &) = delete;
    CORVAColorTableDefImpl &operator=(const CORVAColorTableDefImpl &) = delete;
    virtual ~CORVAColorTableDefImpl() = default;

    // Every member; the images share their blocks.
    void Copy(const CORVAColorTableDefImpl &other);
    // Names, file names (the kernel's path comparison), range texts and the discrete flag; the
    // images do not count.
    bool operator==(const CORVAColorTableDefImpl &other) const;
    bool operator!=(const CORVAColorTableDefImpl &other) const { return !(*this == other); }

    // A "colorTable" element: "name" and "filename" are required, then the image is loaded.
    bool Load(const color_table_folders &folders, const CXmlAttributeReader &reader);
    // The image file in the first folder where it exists (a later folder is not tried when that
    // file fails), then its mirror image.
    bool LoadImageW(const color_table_folders &folders);
    // A 256 x 1 bar from blue to red through the hues between.
    bool CreateDefault(const wchar_t *name);

    // Whether the image shares the block of the mirror image.
    virtual bool IsReverseImage(const image_buffer &image) const;
    // The reference of a setting that chose the image: "name", "filename" and "reverse" elements.
    virtual void SaveActual(const CXmlNodeWriter &writer, const image_buffer &image) const;
    // The same as attributes: "colorTable" and "reverse".
    virtual bool SaveActual(const CXmlAttributeWriter &writer, const image_buffer &image) const;

    const CStringW &name() const noexcept { return m_name; }
    void set_name(const wchar_t *name) { m_name = name; }
    const pathname &file_name() const noexcept { return m_file_name; }
    void set_file_name(const pathname &path) { m_file_name = path; }
    const image_buffer &image() const noexcept { return m_image; }
    const image_buffer &mirror_image() const noexcept { return m_mirror_image; }
    const CStringW &minimum() const noexcept { return m_minimum; }
    const CStringW &maximum() const noexcept { return m_maximum; }
    bool discrete() const noexcept { return m_discrete; }

private:
    bool CreateReverseImage();
    bool FindImageFilePath(const color_table_folders &folders, pathname &path) const;

    CStringW m_name;
    pathname m_file_name;
    image_buffer m_image;
    image_buffer m_mirror_image;
    CStringW m_minimum;
    CStringW m_maximum;
    bool m_discrete = false;
};

class IORVAColorTableDefFinder
{
public:
    // Null when no definition has the key.
    virtual color_table_def_ptr Find(const CStringW &name) const = 0;

protected:
    ~IORVAColorTableDefFinder() = default;
};

class IORVAColorTableDefEnumerator
{
public:
    // The next definition; null after the last.
    virtual color_table_def_ptr Next() = 0;

protected:
    ~IORVAColorTableDefEnumerator() = default;
};

class CORVAColorTableDefMgr : public IORVAColorTableDefFinder
{
public:
    using definition_map = std::map<CStringW, color_table_def_ptr>;

    // Walks the definitions in key order; invalid once the registry changes.
    class CEnumerator : public IORVAColorTableDefEnumerator
    {
    public:
        explicit CEnumerator(const CORVAColorTableDefMgr &mgr)
            : m_at(mgr.m_definitions.begin()), m_end(mgr.m_definitions.end())
        {
        }
        color_table_def_ptr Next() override;

    private:
        definition_map::const_iterator m_at;
        definition_map::const_iterator m_end;
    };

    CORVAColorTableDefMgr() = default;
    // Copies share the definitions; a move leaves the source's map and folders empty and its
    // default name as it was.
    CORVAColorTableDefMgr(const CORVAColorTableDefMgr &) = default;
    CORVAColorTableDefMgr &operator=(const CORVAColorTableDefMgr &) = default;
    CORVAColorTableDefMgr(CORVAColorTableDefMgr &&other) noexcept;
    CORVAColorTableDefMgr &operator=(CORVAColorTableDefMgr &&other) noexcept;
    virtual ~CORVAColorTableDefMgr() = default;

    // Adds the definitions of the document's "colorTables" element (a later one of a name
    // replaces an earlier); true when the registry holds any afterwards.
    bool Load(const xml::CConfiguration &configuration);
    // On an empty registry only: the generated table under the name; true then.
    bool CreateDefault(const wchar_t *name);
    color_table_def_ptr Find(const CStringW &key) const override;
    // The table of the default name, else the first in key order.
    color_table_def_ptr GetDefaultColorTableDef() const;
    // The first in key order whose file is the path.
    color_table_def_ptr FindByFileName(const pathname &path) const;
    // The definition of the image file, loaded and registered as "colorTable(<count>)" when new;
    // null when the image cannot be loaded.
    color_table_def_ptr LoadColorTable(const pathname &path, const wchar_t *name);
    void AddBasePath(const pathname &folder);
    void ClearBasePath() { m_folders.clear(); }

    const definition_map &definitions() const noexcept { return m_definitions; }
    const color_table_folders &base_paths() const noexcept { return m_folders; }
    const CStringW &default_name() const noexcept { return m_default_name; }

private:
    definition_map m_definitions;
    color_table_folders m_folders;
    CStringW m_default_name;
};

// The colour-table setting of one use.
class CORVAColorTableConf
{
public:
    bool operator==(const CORVAColorTableConf &other) const;
    bool operator!=(const CORVAColorTableConf &other) const { return !(*this == other); }

    // The attributes of the using element; with inherit, a definition's own range texts and
    // discrete flag win over the attributes. What it cannot resolve stays. Always true.
    bool Load(const CXmlAttributeReader &reader, const IORVAColorTableDefFinder &finder, bool inherit);
    // Attributes, each only when it differs from the default. True.
    bool Save(const CXmlAttributeWriter &writer) const;
    // The same as child elements, the definition written by reference.
    void Save(const CXmlNodeWriter &writer) const;
    // The definition and its image (mirror image when reverse); true when there is an image.
    bool SetImage(const color_table_def_ptr &definition, bool reverse);
    bool RefreshImage() { return SetImage(definition, IsReverseColorTable()); }
    bool IsReverseColorTable() const { return definition && definition->IsReverseImage(image); }

    color_table_def_ptr definition;
    image_buffer image;
    CStringW minimum;
    CStringW maximum;
    bool discrete = false;
    bool log_scale = false;
    bool clamp_to_minimum = true;
    bool clamp_to_maximum = true;
};

// An owner-drawn (fixed) combo box of definitions: each item's data is the definition's pointer,
// which the registry keeps alive; drawn as the colour bar in the left 150 pixels and the name.
class CORVAColorTableComboBox : public CComboBox
{
public:
    static constexpr int kBarWidth = 150;

    // Adds the definitions the enumerator yields, selecting the one given; a selected definition
    // the enumerator does not yield is appended and selected.
    void InitItems(IORVAColorTableDefEnumerator &enumerator, const CORVAColorTableDefImpl *selected);
    void InitItems(const CORVAColorTableDefMgr &mgr, const CORVAColorTableDefImpl *selected);
    // The selected definition, or null.
    color_table_def_ptr GetSelectedItem() const;

    void DrawItem(platform::ui::DRAWITEMSTRUCT *item) override;
    void MeasureItem(platform::ui::MEASUREITEMSTRUCT *measure) override { MeasureItem(this, measure); }
    // The text height of the window's font plus 2.
    static void MeasureItem(CWnd *window, platform::ui::MEASUREITEMSTRUCT *measure);

private:
    void add_definition(const CORVAColorTableDefImpl *definition, bool select);
};
} // namespace ORVA
