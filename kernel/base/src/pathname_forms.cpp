// Path patterns (wildcards and date fields) and the resolved forms of a path: full, long and
// short, relative and combined. The forms are lexical: only get_full_pathname reads the working
// folder and only the long and short forms ask whether a path exists.
#include <orva/pathname.h>
#include <orva/systime.h>

#include <platform/last_error.h>
#include <platform/os_path.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace ORVA
{
namespace
{
bool is_sep(wchar_t c) noexcept
{
    return pathname::is_sepchar(c);
}

bool is_digit(wchar_t c) noexcept
{
    return c >= L'0' && c <= L'9';
}

bool is_drive(const wchar_t *s) noexcept
{
    return ((s[0] >= L'a' && s[0] <= L'z') || (s[0] >= L'A' && s[0] <= L'Z')) && s[1] == L':';
}

// --- Wildcards and date fields ---------------------------------------------------------------

struct capture
{
    dt *fields;      // null for a plain wildcard match
    glob_nums *nums; // null: "%n" is the letter 'n'
};

// The calendar fields of the date codes; "%y" has four digits, the others two.
struct date_code
{
    wchar_t code;
    int width;
    int16_t dt::*field;
};
constexpr date_code kDateCodes[] = {{L'y', 4, &dt::year},   {L'm', 2, &dt::month},  {L'd', 2, &dt::day},
                                    {L'H', 2, &dt::hour},   {L'M', 2, &dt::minute}, {L'S', 2, &dt::second}};

const date_code *find_date_code(wchar_t c) noexcept
{
    for (const date_code &d : kDateCodes)
        if (d.code == c)
            return &d;
    return nullptr;
}

// The date code at p ('%' and what follows) as a digit count and the field it fills; false when
// the code is none of them and stands for a plain character.
bool date_field(const wchar_t *p, const capture &cap, int &width, int16_t *&target, int &code_length) noexcept
{
    code_length = 2;
    if (const date_code *d = find_date_code(p[1]))
    {
        width = d->width;
        target = &(cap.fields->*(d->field));
        return true;
    }
    if (p[1] != L'n' || cap.nums == nullptr || !is_digit(p[2]))
        return false;
    width = cap.nums->widths[p[2] - L'0'];
    target = &cap.nums->values[p[2] - L'0'];
    code_length = 3;
    return true;
}

// Where matching resumes after a mismatch: the pattern after a star, and the text unit that the
// star takes next.
struct resume_point
{
    const wchar_t *p = nullptr;
    const wchar_t *t = nullptr;
};

// Every unit but a star matches a fixed number of text units, so each star needs only one place
// to resume from: after a mismatch the last single star takes one more unit, and when it cannot
// (a separator, or the end of the text) the last double star does, which gives up the single
// stars after it. A double star can take any unit, so the stars before it never need to move
// again; and a single star cannot take a separator, so neither does an earlier single star, which
// is confined to its own component. The work is the pattern's length for each unit a star takes.
bool match_from(const wchar_t *p, const wchar_t *t, const capture &cap) noexcept
{
    resume_point any; // the last double star
    resume_point one; // the last single star after it
    for (;;)
    {
        const wchar_t pc = *p;
        if (pc == L'*')
        {
            int stars = 0;
            while (*p == L'*')
                ++p, ++stars;
            if (stars >= 2) // a double star also crosses separators
            {
                any = {p, t};
                one = {};
            }
            else
                one = {p, t};
            continue;
        }
        bool matched;
        if (pc == 0)
        {
            if (*t == 0)
                return true;
            matched = false;
        }
        else if (pc == L'?')
        {
            matched = *t != 0 && !pathname::is_sepchar_or_colon(*t);
            if (matched)
                ++p, ++t;
        }
        else
        {
            matched = true;
            int width = 0, code_length = 2;
            int16_t *target = nullptr;
            if (pc == L'%' && cap.fields != nullptr && p[1] == 0)
            {
                // '%' at the end stands for the end of the text.
                if (*t == 0)
                    return true;
                matched = false;
            }
            else if (pc == L'%' && cap.fields != nullptr && date_field(p, cap, width, target, code_length))
            {
                unsigned value = 0;
                matched = width > 0;
                for (int i = 0; matched && i < width; ++i)
                {
                    matched = is_digit(t[i]);
                    value = value * 10u + static_cast<unsigned>(t[i] - L'0');
                }
                if (matched)
                {
                    *target = static_cast<int16_t>(value);
                    p += code_length;
                    t += width;
                }
            }
            else
            {
                if (pc == L'%' && cap.fields != nullptr)
                    ++p; // '%' and another unit: that unit, folded
                matched = *t != 0 && pathname::fold(*p) == pathname::fold(*t);
                if (matched)
                    ++p, ++t;
            }
        }
        if (matched)
            continue;
        if (one.p != nullptr && *one.t != 0 && !pathname::is_sepchar_or_colon(*one.t))
        {
            p = one.p;
            t = ++one.t;
            continue;
        }
        if (any.p != nullptr && *any.t != 0)
        {
            p = any.p;
            t = ++any.t;
            one = {};
            continue;
        }
        return false;
    }
}

// --- Components of full forms ----------------------------------------------------------------

// Splits text into its non-empty components, removing "." and resolving ".." (never above the
// root).
void push_components(std::vector<CStringW> &parts, const wchar_t *text)
{
    while (*text)
    {
        while (is_sep(*text))
            ++text;
        const wchar_t *end = text;
        while (*end != 0 && !is_sep(*end))
            ++end;
        const int n = static_cast<int>(end - text);
        if (n == 1 && text[0] == L'.')
        {
        }
        else if (n == 2 && text[0] == L'.' && text[1] == L'.')
        {
            if (!parts.empty())
                parts.pop_back();
        }
        else if (n > 0)
            parts.emplace_back(text, n);
        text = end;
    }
}

pathname join(const CStringW &root, const std::vector<CStringW> &parts, wchar_t sep, bool trailing)
{
    pathname out(root);
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            out += sep;
        out += parts[i];
    }
    if (trailing && !parts.empty())
        out += sep;
    return out;
}

bool working_folder(std::wstring &out)
{
    char *cwd = getcwd(nullptr, 0);
    if (cwd == nullptr)
    {
        platform::set_last_error_from_errno(errno);
        return false;
    }
    out = platform::from_os_name(cwd);
    free(cwd);
    return true;
}

// The separator that full forms of this path use: a POSIX path keeps '/'.
wchar_t separator_of(const pathname &full) noexcept
{
    return full.c_str()[0] == L'/' ? L'/' : L'\\';
}

// The root text of a full folder form f that ends in one separator, as combine puts it before a
// rooted path; false for a form combine cannot go onto (a malformed UNC root, no root).
bool combine_root(const pathname &f, pathname &root, bool &has_drive)
{
    const wchar_t *s = f.c_str();
    has_drive = false;
    if (is_sep(s[0]) && is_sep(s[1]))
    {
        const int r = f.skip_root();
        if (is_sep(s[2]) || r < 0)
            return false;
        int server_end = 2;
        while (!is_sep(s[server_end]))
            ++server_end;
        if (is_sep(s[server_end + 1]))
            return false; // two separators after the server name
        root = f.substr(0, r - 1);
        return true;
    }
    if (is_drive(s))
    {
        if (!is_sep(s[2]))
            return false;
        has_drive = true;
        root = f.substr(0, 2);
        return true;
    }
    if (is_sep(s[0]))
    {
        root.clear(); // the POSIX root: the rooted path already carries its separator
        return true;
    }
    return false;
}
} // namespace

bool pathname::match(const wchar_t *pattern, const wchar_t *text) noexcept
{
    return match_from(pattern ? pattern : L"", text ? text : L"", capture{nullptr, nullptr});
}

bool pathname::glob(const wchar_t *pattern, const wchar_t *text, dt &fields, glob_nums *nums) noexcept
{
    return match_from(pattern ? pattern : L"", text ? text : L"", capture{&fields, nums});
}

bool pathname::glob_search(const wchar_t *pattern, const wchar_t *text, dt &fields, glob_nums *nums) noexcept
{
    if (text == nullptr)
        text = L"";
    if (glob(pattern, text, fields, nums))
        return true;
    for (const wchar_t *t = text; *t; ++t)
        if (is_sep(t[0]) && !is_sep(t[1]) && glob(pattern, t + 1, fields, nums))
            return true;
    return false;
}

// --- Date patterns ---------------------------------------------------------------------------

void pathname::append_format_date(CStringW &out, const wchar_t *pattern, const dt &f, const glob_nums *nums)
{
    if (pattern == nullptr)
        return;
    for (const wchar_t *p = pattern; *p;)
    {
        if (*p != L'%')
        {
            const wchar_t *end = p;
            while (*end != 0 && *end != L'%')
                ++end;
            out.Append(p, static_cast<int>(end - p));
            p = end;
            continue;
        }
        const wchar_t code = p[1];
        if (code == 0)
            break;
        p += 2;
        if (const date_code *d = find_date_code(code))
        {
            out.AppendFormat(L"%0*u", d->width, static_cast<unsigned>(f.*(d->field)));
            continue;
        }
        switch (code)
        {
        case L'n':
            if (nums == nullptr)
                out.AppendChar(L'n');
            else if (*p != 0)
            {
                if (is_digit(*p) && nums->widths[*p - L'0'] > 0)
                    out.AppendFormat(L"%0*u", static_cast<int>(nums->widths[*p - L'0']),
                                     static_cast<unsigned>(nums->values[*p - L'0']));
                ++p; // the field's digit, or a non-digit, which is dropped
            }
            break;
        default:
            out.AppendChar(code);
            break;
        }
    }
}

void pathname::format_date(CStringW &out, const wchar_t *pattern, const dt &fields, const glob_nums *nums)
{
    CStringW text;
    append_format_date(text, pattern, fields, nums);
    out = std::move(text);
}

pathname &pathname::format_date(const wchar_t *pattern, const dt &fields, const glob_nums *nums)
{
    format_date(m_str, pattern, fields, nums);
    return *this;
}

pathname &pathname::format_date(int pos, const wchar_t *pattern, const dt &fields, const glob_nums *nums)
{
    erase(pos);
    append_format_date(m_str, pattern, fields, nums);
    return *this;
}

pathname &pathname::append_format_date(const wchar_t *pattern, const dt &fields, const glob_nums *nums)
{
    append_format_date(m_str, pattern, fields, nums);
    return *this;
}

pathname &pathname::format_date_filename(const wchar_t *pattern, const dt &fields, const glob_nums *nums)
{
    return format_date(filename_pos(), pattern, fields, nums);
}

// --- Resolved forms --------------------------------------------------------------------------

pathname pathname::get_full_pathname() const
{
    if (empty())
        return {};
    const wchar_t *s = c_str();
    const bool trailing = has_trail_sepchar();
    std::vector<CStringW> parts;

    if (is_sep(s[0]) && is_sep(s[1]))
    {
        const int r = skip_root();
        if (r < 0)
            return pathname(*this).slash_to_backsl(); // a bare "\\server" or "\\server\share"
        pathname root = substr(0, r);
        root.slash_to_backsl();
        push_components(parts, s + r);
        return join(root.string(), parts, L'\\', trailing);
    }
    if (is_drive(s))
    {
        // No per-drive working folder here: "C:x" resolves within the drive's root.
        push_components(parts, s + 2);
        CStringW root(s, 2);
        root += L'\\';
        return join(root, parts, L'\\', trailing);
    }
    if (is_sep(s[0]))
    {
        push_components(parts, s);
        return join(CStringW(s, 1), parts, s[0], trailing);
    }
    std::wstring cwd;
    if (!working_folder(cwd))
        return {};
    push_components(parts, cwd.c_str());
    push_components(parts, s);
    return join(CStringW(L"/"), parts, L'/', trailing);
}

pathname pathname::get_alternate_pathname(bool) const
{
    // Linux keeps one name per file, so the long and the short form are both the full form.
    pathname full = get_full_pathname();
    std::string name;
    if (full.empty() || !platform::to_os_name(full.c_str(), name))
        return {};
    struct stat st{};
    if (lstat(name.c_str(), &st) != 0)
    {
        platform::set_last_error_from_errno(errno);
        return {};
    }
    return full;
}

pathname pathname::get_relative_pathname(const pathname &base) const
{
    if (empty() || base.empty())
        return *this;
    const pathname p = get_full_pathname();
    const pathname f = base.get_full_pathname();
    if (p.empty() || f.empty())
        return *this;
    const int root = p.skip_root();
    if (root < 0 || root != f.skip_root() || compare(p.c_str(), f.c_str(), root) != 0)
        return *this;

    std::vector<CStringW> pp, fp;
    push_components(pp, p.c_str() + root);
    push_components(fp, f.c_str() + root);
    size_t common = 0;
    while (common < pp.size() && common < fp.size() && compare(pp[common], fp[common]) == 0)
        ++common;

    const wchar_t sep = separator_of(p);
    pathname out;
    for (size_t i = common; i < fp.size(); ++i)
        out.append(L"..").append(sep);
    for (size_t i = common; i < pp.size(); ++i)
    {
        out += pp[i];
        if (i + 1 < pp.size() || p.has_trail_sepchar())
            out += sep;
    }
    if (out.empty())
        out = L".";
    else if (out.has_trail_sepchar() && !p.has_trail_sepchar())
        out.m_str.Truncate(out.length() - 1); // only "..\" steps: the base's ancestor itself
    if (out.length() > 260)
        return *this;
    return out;
}

pathname pathname::combine(const pathname &base) const
{
    if (empty() || base.empty())
        return *this;
    const wchar_t *s = c_str();
    if (is_sep(s[0]) && is_sep(s[1]))
        return *this; // UNC, well formed or not
    const bool drive = is_drive(s);
    const bool rooted = is_sep(s[drive ? 2 : 0]);
    if (drive && rooted)
        return *this;

    pathname f = base.get_full_pathname();
    if (f.empty())
        return *this;
    f.append_sepchar(separator_of(f));
    pathname root;
    bool f_drive = false;
    if (!combine_root(f, root, f_drive))
        return *this;

    if (drive)
    {
        if (f_drive && fold(f.c_str()[0]) == fold(s[0]))
            return f.append(s + 2);
        return *this;
    }
    if (rooted)
        return root.append(*this);
    return f.append(*this);
}

pathname pathname::make_relative(const pathname &base) const
{
    if (!is_absolute())
        return *this;
    pathname p = get_full_pathname();
    if (p.empty())
        return *this;
    if (!base.is_absolute())
        return p;
    pathname f = base.get_full_pathname();
    const wchar_t sep = separator_of(f);
    if (!f.empty())
        f.append_sepchar(sep);

    const int n = equal_length(p.c_str(), f.c_str());
    if (n >= f.length())
        return p.substr(n);
    if (n == p.length())
        p += sep; // the base folder itself, without its final separator
    const int root = p.skip_root();
    if (root < 0 || root != f.skip_root() || compare(p.c_str(), f.c_str(), root) != 0)
        return p;

    // Past the common folders; the last component of p, with no separator after it, is a name.
    int i = root;
    for (;;)
    {
        const int jp = p.find_sepchar(i);
        const int jf = f.find_sepchar(i);
        if (jp < 0 || jf < 0 || jp != jf || compare(p.c_str() + i, f.c_str() + i, jp - i) != 0)
            break;
        i = jp + 1;
    }
    pathname out;
    for (int k = i; k < f.length(); ++k)
        if (is_sep(f.c_str()[k]))
            out.append(L"..").append(sep);
    return out.append(p, i, p.length() - i);
}
} // namespace ORVA
