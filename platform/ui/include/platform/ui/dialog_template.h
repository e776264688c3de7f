// Dialog templates as bytes: the classic (DLGTEMPLATE) and the extended (DLGTEMPLATEEX) layout,
// read into fields and written back. The reader stays inside the bytes it is given: a template
// that runs past its end is refused, never read beyond. Units are dialog units; the window that a
// template makes is dialog_box.h's business.
//
// This header is shared by the user-interface core and the build's template compiler (dlgc), so
// it needs nothing but the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui
{
// A field that is either a zero-terminated text or 0xFFFF with an ordinal; an empty text with
// no ordinal is the "none" form (a single zero word).
struct name_or_ordinal
{
    std::u16string text;
    bool is_ordinal = false;
    uint16_t ordinal = 0;

    static name_or_ordinal of(uint16_t value) { return {u"", true, value}; }
    static name_or_ordinal of(std::u16string value) { return {std::move(value), false, 0}; }
    bool empty() const noexcept { return !is_ordinal && text.empty(); }
    bool operator==(const name_or_ordinal &) const = default;
};

// Class ordinals of the standard controls.
inline constexpr uint16_t kButtonOrdinal = 0x80;
inline constexpr uint16_t kEditOrdinal = 0x81;
inline constexpr uint16_t kStaticOrdinal = 0x82;
inline constexpr uint16_t kListBoxOrdinal = 0x83;
inline constexpr uint16_t kScrollBarOrdinal = 0x84;
inline constexpr uint16_t kComboBoxOrdinal = 0x85;

struct dialog_item_template
{
    uint32_t help_id = 0; // extended only
    uint32_t ex_style = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0; // 16 bits in the classic layout
    name_or_ordinal window_class;
    name_or_ordinal title;
    // The creation data without its size field.
    std::vector<unsigned char> extra;
    bool operator==(const dialog_item_template &) const = default;
};

struct dialog_template
{
    bool extended = true;
    uint32_t help_id = 0; // extended only
    uint32_t ex_style = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    name_or_ordinal menu;
    name_or_ordinal window_class;
    std::u16string title;
    // Present when the style has DS_SETFONT; weight, italic and charset only in the extended layout.
    uint16_t point_size = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 0;
    std::u16string face;
    std::vector<dialog_item_template> items;
    bool operator==(const dialog_template &) const = default;
};

inline constexpr uint32_t kDialogSetFont = 0x40; // DS_SETFONT

// Reads a template; false when the bytes are neither layout or end inside a field.
bool parse_dialog_template(const void *data, size_t size, dialog_template &out);
// Writes the template in its layout (extended or classic), items at 4-byte boundaries.
std::vector<unsigned char> write_dialog_template(const dialog_template &t);
} // namespace platform::ui
