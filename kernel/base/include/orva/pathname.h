// The system's file and folder path: a value around one kernel wide string with the path rules
// every deliverable relies on.
//
// - '/' and '\' are both separators everywhere.
// - Comparison folds each unit: ASCII letters to upper case, '\' to '/', units from 128 up to
//   their upper case in the C.UTF-8 locale (one unit in, one out; a unit whose upper case is not
//   one unit stays). Order is the numeric order of the folded units, so '_' sorts after letters.
//   The file system is case-sensitive, so a path is never folded on its way to a file operation.
// - Roots: a UNC root "\\server\share\", a drive "C:" (with or without a separator after it), a
//   single leading separator ("\x", "/x"; on Linux the POSIX root, whose root text is empty).
// - The suffix dot is the first dot of the last run of dots in the file name, searched from the
//   later of the file-name start and the root length; leading dots of the file name never count.
//
// A pathname is a value: one object is used by one thread at a time, copies share their text
// through the string's atomic count. Text operations raise CAtlException only for lack of memory
// and for a kept length beyond the text (erase and format with a position: E_INVALIDARG). The
// operations that ask the system (existence, full forms, the module file) report failure by false
// or an empty path and never raise for it. Paths meet the file system only through
// platform/os_path.h.
#pragma once

#include <orva/string_type.h>

#include <cstdarg>
#include <cstdint>

namespace ORVA
{
struct dt;

// Up to ten numbered digit fields of the date patterns: widths[k] is the digit count of field k
// (0: not in use), values[k] its value.
struct glob_nums
{
    int32_t widths[10];
    int16_t values[10];
};

class pathname
{
public:
    pathname() = default;
    // A pointer value below 0x10000 is a string resource id and loads that string.
    pathname(const wchar_t *text) : m_str(text) {}
    // A null text with a nonzero count is an invalid argument.
    pathname(const wchar_t *text, int count) : m_str(text, count) {}
    pathname(const CStringW &text) : m_str(text) {}
    pathname(const pathname &) = default;
    pathname(pathname &&) noexcept = default;
    // The full path of the module's file (the executable for a null handle); the name as found
    // when it cannot be made full, empty when the module has no file name.
    explicit pathname(platform::HMODULE module);

    pathname &operator=(const pathname &) = default;
    pathname &operator=(pathname &&) noexcept = default;
    pathname &operator=(const wchar_t *text)
    {
        m_str = text;
        return *this;
    }
    pathname &operator=(const CStringW &text)
    {
        m_str = text;
        return *this;
    }

    // --- Text -----------------------------------------------------------------------------
    const CStringW &string() const noexcept { return m_str; }
    const wchar_t *c_str() const noexcept { return m_str.GetString(); }
    operator const wchar_t *() const noexcept { return m_str.GetString(); }
    int length() const noexcept { return m_str.GetLength(); }
    bool empty() const noexcept { return m_str.IsEmpty(); }
    wchar_t operator[](int index) const { return m_str.GetAt(index); }

    void clear() noexcept { m_str.Empty(); }
    pathname &erase() noexcept
    {
        m_str.Empty();
        return *this;
    }
    // Keeps the first pos characters; pos beyond the text is E_INVALIDARG.
    pathname &erase(int pos);
    // Removes count characters at pos, both clamped to the text.
    pathname &erase(int pos, int count);

    pathname &append(const wchar_t *text);
    pathname &append(const pathname &path);
    pathname &append(wchar_t c);
    // count (and start) are clamped to the text.
    pathname &append(const wchar_t *text, int count);
    pathname &append(const wchar_t *text, int start, int count);
    pathname &append(const pathname &path, int start, int count);
    pathname &operator+=(const wchar_t *text) { return append(text); }
    pathname &operator+=(const pathname &path) { return append(path); }
    pathname &operator+=(const CStringW &text) { return append(text.GetString(), text.GetLength()); }
    pathname &operator+=(wchar_t c) { return append(c); }

    pathname operator+(const wchar_t *text) const { return pathname(*this).append(text); }
    pathname operator+(const pathname &path) const { return pathname(*this).append(path); }
    pathname operator+(wchar_t c) const { return pathname(*this).append(c); }

    // Replaces count characters at pos by the text (n characters of it; start and n into a
    // path). pos is clamped to the length and count to the rest; a negative count only inserts.
    pathname &replace(int pos, int count, const wchar_t *text);
    pathname &replace(int pos, int count, const wchar_t *text, int n);
    pathname &replace(int pos, int count, const pathname &path);
    pathname &replace(int pos, int count, const pathname &path, int start, int n);
    // Replaces everything from pos.
    pathname &replace_tail(int pos, const wchar_t *text);
    pathname &replace_tail(int pos, const wchar_t *text, int n);
    pathname &replace_tail(int pos, const pathname &path);
    pathname &replace_tail(int pos, const pathname &path, int start, int n);

    // The characters from pos (count of them, or to the end), clamped to the text.
    pathname substr(int pos) const;
    pathname substr(int pos, int count) const;

    void swap(pathname &other) noexcept;
    // Removes leading and trailing ASCII white space.
    pathname &trim();

    // --- Comparison -------------------------------------------------------------------------
    // Folded comparison unit by unit until the first difference or the end of a; the difference
    // of the folded units. A null text counts as empty.
    static int compare(const wchar_t *a, const wchar_t *b) noexcept;
    // The same over at most the first n units.
    static int compare(const wchar_t *a, const wchar_t *b, int n) noexcept;
    static int compare(wchar_t a, wchar_t b) noexcept;
    static wchar_t fold(wchar_t c) noexcept;
    // Number of leading units equal after folding.
    static int equal_length(const wchar_t *a, const wchar_t *b) noexcept;
    bool ends_with(const wchar_t *text) const noexcept;
    // Folds every unit in place, giving the key compare orders by.
    pathname &canonicalize();

    friend bool operator==(const pathname &a, const pathname &b) noexcept { return compare(a, b) == 0; }
    friend bool operator==(const pathname &a, const wchar_t *b) noexcept { return compare(a, b) == 0; }
    friend bool operator!=(const pathname &a, const pathname &b) noexcept { return compare(a, b) != 0; }
    friend bool operator!=(const pathname &a, const wchar_t *b) noexcept { return compare(a, b) != 0; }
    friend bool operator<(const pathname &a, const pathname &b) noexcept { return compare(a, b) < 0; }
    friend bool operator<(const pathname &a, const wchar_t *b) noexcept { return compare(a, b) < 0; }
    friend bool operator>(const pathname &a, const pathname &b) noexcept { return compare(a, b) > 0; }
    friend bool operator>(const pathname &a, const wchar_t *b) noexcept { return compare(a, b) > 0; }
    friend bool operator<=(const pathname &a, const pathname &b) noexcept { return compare(a, b) <= 0; }
    friend bool operator<=(const pathname &a, const wchar_t *b) noexcept { return compare(a, b) <= 0; }
    friend bool operator>=(const pathname &a, const pathname &b) noexcept { return compare(a, b) >= 0; }
    friend bool operator>=(const pathname &a, const wchar_t *b) noexcept { return compare(a, b) >= 0; }
    friend bool operator<(const wchar_t *a, const pathname &b) noexcept { return compare(a, b) < 0; }
    friend bool operator>(const wchar_t *a, const pathname &b) noexcept { return compare(a, b) > 0; }
    friend bool operator<=(const wchar_t *a, const pathname &b) noexcept { return compare(a, b) <= 0; }
    friend bool operator>=(const wchar_t *a, const pathname &b) noexcept { return compare(a, b) >= 0; }

    // --- Separators and root ----------------------------------------------------------------
    static bool is_sepchar(wchar_t c) noexcept { return c == L'/' || c == L'\\'; }
    static bool is_sepchar_or_colon(wchar_t c) noexcept { return is_sepchar(c) || c == L':'; }
    // Position of the first (last) separator at or after start; -1 when there is none.
    int find_sepchar(int start = 0) const noexcept;
    int find_last_sepchar(int start = 0) const noexcept;
    // Pointer to the first (last) separator, or the first of '/', '\', ':'; null when none.
    static const wchar_t *find_sepchar(const wchar_t *text) noexcept;
    static const wchar_t *find_last_sepchar(const wchar_t *text) noexcept;
    static const wchar_t *find_sepchar_or_colon(const wchar_t *text) noexcept;
    // Position after the last separator; 0 when there is none.
    int filename_pos() const noexcept;
    bool has_trail_sepchar() const noexcept;
    pathname &remove_trail_sepchars();
    // Makes the path end in exactly one separator: a path that already does is left alone,
    // whichever separator it is; otherwise trailing separators give way to c.
    pathname &append_sepchar(wchar_t c);
    // append_sepchar for a non-empty path; an empty path stays empty.
    pathname &append_sepchar_gracefully(wchar_t c);
    pathname &append_component(const wchar_t *text, wchar_t c);
    pathname &backsl_to_slash();
    pathname &slash_to_backsl();
    // The root length: after "\\server\share\" (-1 when the server or the share is not followed
    // by a separator), 2 after "C:", then one more when a separator follows ("C:\x" 3, "\x" 1).
    int skip_root() const noexcept;
    static int skip_root(const wchar_t *text) noexcept;
    // Begins with a separator, or with an ASCII letter and ':' ("C:x" counts).
    bool is_absolute() const noexcept;
    static bool is_absolute(const wchar_t *text) noexcept;
    bool is_dots() const noexcept { return is_dots(c_str()); }
    static bool is_dots(const wchar_t *text) noexcept;

    // --- Name parts -------------------------------------------------------------------------
    // The text before the last separator; "." when there is none.
    pathname dirname() const;
    void split(pathname &folder, pathname &name) const;
    pathname filename() const;
    // The file name without suffix dot and suffix.
    pathname basename() const;
    // basename without a trailing "64" when it is longer than two characters ("viewer64" gives
    // "viewer"), so a 64-bit module finds the files named after its plain name.
    pathname unqualified_filename() const;
    pathname suffix() const;
    int find_suffix_dot() const noexcept;
    // The text from the suffix dot on equals text (with its dot); without a suffix dot only an
    // empty or null text matches.
    bool match_suffix(const wchar_t *text) const noexcept;
    // Appends text (which carries its own dot); a suffix that is replaced, or blank (only dots and
    // spaces from the dot on), gives way to it.
    pathname &append_suffix(const wchar_t *text, bool replace = false);
    // Leaves an empty path, a folder path (trailing separator) and, with keep, a path with a
    // suffix alone; otherwise append_suffix.
    pathname &append_suffix_gracefully(const wchar_t *text, bool replace = false, bool keep = false);
    // Moves the suffix without its dot to out and cuts the path at the dot; without a suffix dot
    // out becomes empty.
    void split_suffix(pathname &out);
    pathname &remove_suffix();
    // Cuts the suffix when it equals text (with its dot; null: any suffix); true when it cut.
    bool remove_suffix(const wchar_t *text);
    // Cuts the suffix when it equals one of the non-null texts; true when it cut.
    bool remove_suffix(const wchar_t *const *texts, int count);

    // --- Formatting (the kernel's printf dialect) -------------------------------------------
    pathname &format(const wchar_t *format, ...);
    pathname &vformat(const wchar_t *format, va_list args);
    // Keeps the first pos characters and appends; pos beyond the text is E_INVALIDARG.
    pathname &format(int pos, const wchar_t *format, ...);
    pathname &vformat(int pos, const wchar_t *format, va_list args);
    pathname &append_format(const wchar_t *format, ...);
    pathname &append_vformat(const wchar_t *format, va_list args);
    // Puts the formatted text in place of the file name.
    pathname &format_filename(const wchar_t *format, ...);
    pathname &vformat_filename(const wchar_t *format, va_list args);

    // --- File names -------------------------------------------------------------------------
    // False for a null or empty name, one with a character of '*?<>:"/\|' or a control
    // character (1 to 31, 127), one of only spaces and dots, a device name (CON, PRN, AUX, NUL,
    // COM1-9, LPT1-9 in any case, alone or before a suffix), and a name that exists as
    // something other than a regular file or a folder.
    static bool is_valid_filename(const wchar_t *name);
    bool is_valid_filename() const { return is_valid_filename(c_str()); }
    static bool is_invalid_filename_char(wchar_t c) noexcept;
    static void replace_invalid_chars(wchar_t *text, wchar_t replacement) noexcept;
    pathname &replace_invalid_chars(wchar_t replacement);

    // --- Patterns ---------------------------------------------------------------------------
    // Wildcard match of the whole text: '?' one unit other than '/', '\', ':'; '*' a run of such
    // units; '**' (two or more stars) any run; other units equal after folding.
    static bool match(const wchar_t *pattern, const wchar_t *text) noexcept;
    bool match(const wchar_t *pattern) const noexcept { return match(pattern, c_str()); }
    // match plus date fields: "%y" four digits, "%m" "%d" "%H" "%M" "%S" two, "%n" and a digit k
    // nums->widths[k] digits (without nums "%n" is the letter 'n'), '%' at the end the end of the
    // text, '%' and another unit that unit. Fields are stored as they are matched, so they are
    // meaningful only when the result is true.
    static bool glob(const wchar_t *pattern, const wchar_t *text, dt &fields, glob_nums *nums) noexcept;
    bool glob(const wchar_t *pattern, dt &fields, glob_nums *nums) const noexcept
    {
        return glob(pattern, c_str(), fields, nums);
    }
    // glob against the text and every rest of it that begins after a run of separators.
    static bool glob_search(const wchar_t *pattern, const wchar_t *text, dt &fields, glob_nums *nums) noexcept;
    bool glob_search(const wchar_t *pattern, dt &fields, glob_nums *nums) const noexcept
    {
        return glob_search(pattern, c_str(), fields, nums);
    }

    // The text of a date pattern: "%y" the year "%04u", "%m" "%d" "%H" "%M" "%S" "%02u", "%n"
    // and a digit k values[k] in widths[k] digits (nothing for width 0; without nums the letter
    // 'n'), '%' and another unit that unit.
    pathname &format_date(const wchar_t *pattern, const dt &fields, const glob_nums *nums = nullptr);
    // Keeps the first pos characters and appends; pos beyond the text is E_INVALIDARG.
    pathname &format_date(int pos, const wchar_t *pattern, const dt &fields, const glob_nums *nums = nullptr);
    pathname &append_format_date(const wchar_t *pattern, const dt &fields, const glob_nums *nums = nullptr);
    pathname &format_date_filename(const wchar_t *pattern, const dt &fields, const glob_nums *nums = nullptr);
    static void format_date(CStringW &out, const wchar_t *pattern, const dt &fields, const glob_nums *nums);
    static void append_format_date(CStringW &out, const wchar_t *pattern, const dt &fields,
                                   const glob_nums *nums);

    // --- Resolved forms ---------------------------------------------------------------------
    // The absolute form, made lexically: a relative path goes onto the working folder, "." and
    // ".." steps are removed, symbolic links are not followed. Drive and UNC paths are resolved
    // within their own root ("C:x" gives "C:\x") with '\' separators; a POSIX path keeps '/'.
    // Empty for an empty path or when the working folder cannot be read.
    pathname get_full_pathname() const;
    // The full form of an existing path (there are no 8.3 names); empty for a missing one.
    pathname get_long_pathname() const { return get_alternate_pathname(true); }
    pathname get_short_pathname() const { return get_alternate_pathname(false); }
    pathname get_alternate_pathname(bool long_form) const;
    // This path relative to the folder base, by folded comparison of the components of both full
    // forms; a copy of this path when either is empty, the roots differ, or the result would be
    // longer than 260 characters.
    pathname get_relative_pathname(const pathname &base) const;
    // This path resolved against the folder base: absolute paths stay, "\x" takes base's root,
    // "D:x" goes onto a base on drive D, a relative path goes onto the base. No steps removed.
    pathname combine(const pathname &base) const;
    // This absolute path relative to the folder base with ".." steps; the full form of this path
    // when the roots differ.
    pathname make_relative(const pathname &base) const;

    // --- File system (operations that touch files) -----------------------------------------
    // Every path goes through platform/os_path.h; a failure sets the thread's last error. The
    // retrying operations try up to 10 times, 50 ms apart, and block the calling thread.
    // Attributes come from stat: read-only means no write bit; the last-write time is st_mtim.
    bool exists() const;
    bool is_directory() const;
    bool is_regular_file() const;
    bool is_read_only() const;
    // False when this path has no attributes, true when the other has none, else whether this
    // path was written later.
    bool is_newer(const pathname &other) const;
    // Same device and inode; folders never compare identical.
    bool is_identical(const pathname &other) const;
    // 0 when the existing file can be opened for writing, else the Win32 code (29 for a file
    // that is not a regular file).
    uint32_t check_writable() const;

    // Asks and tells the user through the message-box hook, in the kernel's strings. Whether the
    // file may be written: a file that is not there yet may; one that cannot be written is
    // refused after a warning that names it (display_name, or the path when that is empty) and
    // says why; an existing file is overwritten without asking unless ask is set, and then only
    // when the user answers Yes.
    bool query_write_file(bool ask, const wchar_t *display_name) const;
    // Whether the path is a folder: a missing one is created when the user agrees; a path that is
    // something else, or a folder that cannot be made, is refused after a warning.
    bool ensure_directory() const;

    // True when the path is a folder already; otherwise creates this one folder.
    bool mkdir() const;
    // Creates every missing folder of the path; whether the path is a folder afterwards.
    bool mkdirheir() const;
    // mkdirheir of the folder of this file path; true at once when it is ".".
    bool file_mkdirheir() const;
    // Leaves this path ending in exactly one '/' and creates every folder of it, ignoring the
    // results; false only for an incomplete UNC root.
    bool mkdirheir1();
    // Removes the empty folder with retries; a missing folder counts as removed.
    bool remove_directory() const;
    // Deletes a file, or a folder with its contents down to depth levels (negative: all).
    // Symbolic links are removed as links and never entered.
    bool delete_files(int depth) const;

    // Deletes the file with retries; a missing file counts as deleted.
    bool delete_file() const;
    // Moves the file; without replace an existing target is never replaced. Across file systems
    // the file is copied and the source removed.
    bool rename_file(const pathname &target, bool replace) const;
    // Copies the bytes, the mode and the modification time; without replace an existing target
    // fails at once (80).
    bool copy_file(const pathname &target, bool replace) const;

    // Sets this path to the temporary folder ($TMPDIR or /tmp, ending in a separator).
    bool get_temp_path();
    // Creates a new empty file "tvt<base 36>.<suffix>" in the temporary folder (empty near), in
    // near when it is a folder, else in near's folder, and sets this path to it. Created
    // exclusively and without following links, so a name planted in a shared folder is never
    // taken over. False and empty on failure.
    bool temporary_file_name(const wchar_t *near, const wchar_t *suffix);
    // Creates a new folder prefix + 16 hexadecimal digits in parent (or, with fallback, in the
    // temporary folder when that fails) and sets this path to it.
    bool create_temporary_directory(const wchar_t *prefix, const wchar_t *parent, bool fallback);
    // Moves source to a new name prefix + 16 hexadecimal digits in folder and sets this path to
    // it.
    bool move_to_temporary_file(const wchar_t *prefix, const wchar_t *source, const wchar_t *folder);

    // The folder of a CSIDL number (platform/xdg_folders.h), created when missing, ending in
    // exactly one '\'; empty for a number without a folder.
    static pathname get_special_folder(int csidl);
    // Empty: there is no media folder setting here.
    static pathname get_media_folder();

private:
    CStringW m_str;
};

inline void swap(pathname &a, pathname &b) noexcept
{
    a.swap(b);
}
} // namespace ORVA
