// The text form of dialog templates, read line by line.
#include "dlg_text.h"

#include <platform/utf.h>
#include <platform/win32_codes.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

namespace platform::ui::dlgc
{
namespace
{
struct style_name
{
    std::string_view name;
    uint32_t value;
};

#define N(x) style_name{#x, static_cast<uint32_t>(platform::x)}
const style_name kStyleNames[] = {
    N(WS_OVERLAPPED), N(WS_POPUP), N(WS_CHILD), N(WS_MINIMIZE), N(WS_VISIBLE), N(WS_DISABLED),
    N(WS_CLIPSIBLINGS), N(WS_CLIPCHILDREN), N(WS_MAXIMIZE), N(WS_CAPTION), N(WS_BORDER), N(WS_DLGFRAME),
    N(WS_VSCROLL), N(WS_HSCROLL), N(WS_SYSMENU), N(WS_THICKFRAME), N(WS_GROUP), N(WS_TABSTOP),
    N(WS_MINIMIZEBOX), N(WS_MAXIMIZEBOX), N(WS_OVERLAPPEDWINDOW), N(WS_POPUPWINDOW), N(WS_EX_DLGMODALFRAME),
    N(WS_EX_NOPARENTNOTIFY), N(WS_EX_TOPMOST), N(WS_EX_ACCEPTFILES), N(WS_EX_TRANSPARENT),
    N(WS_EX_TOOLWINDOW), N(WS_EX_WINDOWEDGE), N(WS_EX_CLIENTEDGE), N(WS_EX_CONTEXTHELP), N(WS_EX_RIGHT),
    N(WS_EX_RTLREADING), N(WS_EX_LEFTSCROLLBAR), N(WS_EX_CONTROLPARENT), N(WS_EX_STATICEDGE),
    N(WS_EX_APPWINDOW), N(WS_EX_LAYERED), N(WS_EX_COMPOSITED), N(WS_EX_NOACTIVATE), N(DS_ABSALIGN),
    N(DS_SYSMODAL), N(DS_3DLOOK), N(DS_FIXEDSYS), N(DS_NOFAILCREATE), N(DS_LOCALEDIT), N(DS_SETFONT),
    N(DS_MODALFRAME), N(DS_NOIDLEMSG), N(DS_SETFOREGROUND), N(DS_CONTROL), N(DS_CENTER), N(DS_CENTERMOUSE),
    N(DS_CONTEXTHELP), N(DS_SHELLFONT), N(BS_PUSHBUTTON), N(BS_DEFPUSHBUTTON), N(BS_CHECKBOX),
    N(BS_AUTOCHECKBOX), N(BS_RADIOBUTTON), N(BS_3STATE), N(BS_AUTO3STATE), N(BS_GROUPBOX), N(BS_USERBUTTON),
    N(BS_AUTORADIOBUTTON), N(BS_OWNERDRAW), N(BS_LEFTTEXT), N(BS_ICON), N(BS_BITMAP), N(BS_PUSHLIKE),
    N(BS_MULTILINE), N(BS_NOTIFY), N(ES_LEFT), N(ES_CENTER), N(ES_RIGHT), N(ES_MULTILINE), N(ES_UPPERCASE),
    N(ES_LOWERCASE), N(ES_PASSWORD), N(ES_AUTOVSCROLL), N(ES_AUTOHSCROLL), N(ES_NOHIDESEL), N(ES_READONLY),
    N(ES_WANTRETURN), N(ES_NUMBER), N(SS_LEFT), N(SS_CENTER), N(SS_RIGHT), N(SS_ICON), N(SS_BLACKRECT),
    N(SS_OWNERDRAW), N(SS_BITMAP), N(SS_NOTIFY), N(SS_CENTERIMAGE), N(SS_SUNKEN), N(LBS_NOTIFY), N(LBS_SORT),
    N(LBS_NOREDRAW), N(LBS_MULTIPLESEL), N(LBS_OWNERDRAWFIXED), N(LBS_OWNERDRAWVARIABLE), N(LBS_HASSTRINGS),
    N(LBS_USETABSTOPS), N(LBS_NOINTEGRALHEIGHT), N(LBS_EXTENDEDSEL), N(CBS_SIMPLE), N(CBS_DROPDOWN),
    N(CBS_DROPDOWNLIST), N(CBS_OWNERDRAWFIXED), N(CBS_OWNERDRAWVARIABLE), N(CBS_AUTOHSCROLL), N(CBS_SORT),
    N(CBS_HASSTRINGS), N(SBS_HORZ), N(SBS_VERT), N(LVS_ICON), N(LVS_REPORT), N(LVS_SMALLICON), N(LVS_LIST),
    N(LVS_SINGLESEL), N(LVS_SHOWSELALWAYS), N(LVS_SORTASCENDING), N(LVS_SORTDESCENDING),
    N(LVS_SHAREIMAGELISTS), N(LVS_NOLABELWRAP), N(LVS_AUTOARRANGE), N(LVS_EDITLABELS), N(LVS_OWNERDRAWFIXED),
    N(LVS_OWNERDATA), N(LVS_NOSCROLL), N(LVS_NOCOLUMNHEADER), N(LVS_NOSORTHEADER), N(TVS_HASBUTTONS),
    N(TVS_HASLINES), N(TVS_LINESATROOT), N(TVS_EDITLABELS), N(TVS_DISABLEDRAGDROP), N(TVS_SHOWSELALWAYS),
    N(TVS_CHECKBOXES), N(TVS_TRACKSELECT), N(TVS_FULLROWSELECT), N(PBS_SMOOTH), N(PBS_VERTICAL),
    N(PBS_MARQUEE), N(UDS_WRAP), N(UDS_SETBUDDYINT), N(UDS_ALIGNRIGHT), N(UDS_ALIGNLEFT), N(UDS_AUTOBUDDY),
    N(UDS_ARROWKEYS), N(UDS_HORZ), N(UDS_NOTHOUSANDS), N(DTS_SHORTDATEFORMAT), N(DTS_UPDOWN), N(DTS_SHOWNONE),
    N(DTS_LONGDATEFORMAT), N(DTS_TIMEFORMAT), N(DTS_APPCANPARSE), N(DTS_RIGHTALIGN),
};
#undef N

struct standard_class
{
    std::string_view name;
    uint16_t ordinal;
};
const standard_class kStandardClasses[] = {{"Button", kButtonOrdinal},     {"Edit", kEditOrdinal},
                                           {"Static", kStaticOrdinal},     {"ListBox", kListBoxOrdinal},
                                           {"ScrollBar", kScrollBarOrdinal}, {"ComboBox", kComboBoxOrdinal}};

// A token: a word, a number-like word or a quoted string.
struct token
{
    std::string text;
    bool quoted = false;
};

class failure
{
public:
    explicit failure(std::string what) : message(std::move(what)) {}
    std::string message;
};

// UTF-8 to UTF-16; a malformed sequence is an error here, not a replacement character.
std::u16string utf16(const std::string &s)
{
    const std::wstring wide = platform::from_utf8(s);
    if (platform::to_utf8(wide) != s)
        throw failure("text is not UTF-8");
    return platform::to_utf16(wide);
}

std::vector<token> tokenize(const std::string &line)
{
    std::vector<token> out;
    size_t i = 0;
    while (i < line.size())
    {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r')
        {
            ++i;
            continue;
        }
        if (c == '#' && (i + 1 >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i + 1]))))
            break;
        if (c == '"')
        {
            token t;
            t.quoted = true;
            ++i;
            for (;;)
            {
                if (i >= line.size())
                    throw failure("a string has no closing quote");
                const char d = line[i++];
                if (d == '"')
                    break;
                if (d == '\\')
                {
                    if (i >= line.size())
                        throw failure("a string has no closing quote");
                    const char e = line[i++];
                    switch (e)
                    {
                    case 'n':
                        t.text.push_back('\n');
                        break;
                    case 't':
                        t.text.push_back('\t');
                        break;
                    case '"':
                    case '\\':
                        t.text.push_back(e);
                        break;
                    default:
                        throw failure(std::string("unknown escape \\") + e);
                    }
                }
                else
                    t.text.push_back(d);
            }
            out.push_back(std::move(t));
            continue;
        }
        if (c == '|')
        {
            out.push_back({"|", false});
            ++i;
            continue;
        }
        token t;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '|' &&
               line[i] != '"')
            t.text.push_back(line[i++]);
        out.push_back(std::move(t));
    }
    return out;
}

class statement
{
public:
    explicit statement(std::vector<token> tokens) : m_tokens(std::move(tokens)) {}
    bool done() const noexcept { return m_pos >= m_tokens.size(); }
    const token &next(const char *what)
    {
        if (done())
            throw failure(std::string("missing ") + what);
        return m_tokens[m_pos++];
    }
    bool peek_word(std::string_view word) const
    {
        return !done() && !m_tokens[m_pos].quoted && m_tokens[m_pos].text == word;
    }
    bool peek_bar() const { return peek_word("|"); }

    int64_t integer(const char *what, int64_t low, int64_t high)
    {
        const token &t = next(what);
        if (t.quoted)
            throw failure(std::string(what) + " must be a number");
        return number(t.text, what, low, high);
    }
    static int64_t number(const std::string &text, const char *what, int64_t low, int64_t high)
    {
        if (text.empty())
            throw failure(std::string(what) + " must be a number");
        errno = 0;
        char *end = nullptr;
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const bool negative = !hex && text[0] == '-';
        int64_t value = 0;
        if (hex)
            value = static_cast<int64_t>(std::strtoull(text.c_str() + 2, &end, 16));
        else if (negative)
            value = std::strtoll(text.c_str(), &end, 10);
        else
            value = static_cast<int64_t>(std::strtoull(text.c_str(), &end, 10));
        if (end == nullptr || *end != '\0' || errno == ERANGE || (!hex && !negative && !std::isdigit(static_cast<unsigned char>(text[0]))))
            throw failure(std::string(what) + " \"" + text + "\" is not a number");
        if (value < low || value > high)
            throw failure(std::string(what) + " " + text + " is out of range");
        return value;
    }
    // Numbers and style names joined by "|".
    uint32_t style(const char *what)
    {
        uint32_t value = 0;
        for (;;)
        {
            const token &t = next(what);
            if (t.quoted)
                throw failure(std::string(what) + " must be numbers or style names");
            bool named = false;
            for (const style_name &n : kStyleNames)
                if (n.name == t.text)
                {
                    value |= n.value;
                    named = true;
                    break;
                }
            if (!named)
            {
                if (t.text.empty() || !(std::isdigit(static_cast<unsigned char>(t.text[0]))))
                    throw failure(std::string("unknown style name ") + t.text);
                value |= static_cast<uint32_t>(number(t.text, what, 0, 0xFFFFFFFFll));
            }
            if (!peek_bar())
                return value;
            ++m_pos;
        }
    }
    // "text" or #ordinal.
    name_or_ordinal field(const char *what, bool words_are_names)
    {
        const token &t = next(what);
        if (t.quoted)
            return name_or_ordinal::of(utf16(t.text));
        if (!t.text.empty() && t.text[0] == '#')
            return name_or_ordinal::of(static_cast<uint16_t>(number(t.text.substr(1), what, 0, 0xFFFF)));
        if (words_are_names)
        {
            for (const standard_class &c : kStandardClasses)
                if (c.name == t.text)
                    return name_or_ordinal::of(c.ordinal);
            return name_or_ordinal::of(utf16(t.text));
        }
        throw failure(std::string(what) + " must be a \"text\" or an #ordinal");
    }
    std::u16string text(const char *what)
    {
        const token &t = next(what);
        if (!t.quoted)
            throw failure(std::string(what) + " must be a \"text\"");
        return utf16(t.text);
    }
    void end()
    {
        if (!done())
            throw failure("unexpected \"" + m_tokens[m_pos].text + "\" at the end of the line");
    }

private:
    std::vector<token> m_tokens;
    size_t m_pos = 0;
};

int16_t unit(statement &s, const char *what)
{
    return static_cast<int16_t>(s.integer(what, -32768, 32767));
}
} // namespace

bool parse_dlg_text(const std::string &text, dialog_template &out, unsigned &dialog_id, std::string &error)
{
    dialog_template t;
    t.extended = true;
    bool have_dialog = false, have_rect = false, ended = false;
    std::istringstream in(text);
    std::string line;
    unsigned number = 0;
    try
    {
        while (std::getline(in, line))
        {
            ++number;
            std::vector<token> tokens = tokenize(line);
            if (tokens.empty())
                continue;
            if (ended)
                throw failure("text after END");
            if (tokens[0].quoted)
                throw failure("a line starts with a keyword");
            const std::string keyword = tokens[0].text;
            tokens.erase(tokens.begin());
            statement s(std::move(tokens));
            if (keyword == "DIALOG")
            {
                if (have_dialog)
                    throw failure("a second DIALOG: one dialog per file");
                dialog_id = static_cast<unsigned>(s.integer("dialog id", 1, 0xFFFF));
                have_dialog = true;
                s.end();
                continue;
            }
            if (!have_dialog)
                throw failure("the file must start with DIALOG <id>");
            if (keyword == "STYLE")
                t.style = s.style("style");
            else if (keyword == "EXSTYLE")
                t.ex_style = s.style("extended style");
            else if (keyword == "HELPID")
                t.help_id = static_cast<uint32_t>(s.integer("help id", 0, 0xFFFFFFFFll));
            else if (keyword == "RECT")
            {
                t.x = unit(s, "x");
                t.y = unit(s, "y");
                t.cx = unit(s, "cx");
                t.cy = unit(s, "cy");
                have_rect = true;
            }
            else if (keyword == "CAPTION")
                t.title = s.text("caption");
            else if (keyword == "MENU")
                t.menu = s.field("menu", false);
            else if (keyword == "CLASS")
                t.window_class = s.field("class", false);
            else if (keyword == "FONT")
            {
                t.point_size = static_cast<uint16_t>(s.integer("point size", 1, 0xFFFF));
                t.weight = static_cast<uint16_t>(s.integer("weight", 0, 1000));
                t.italic = static_cast<uint8_t>(s.integer("italic", 0, 1));
                t.charset = static_cast<uint8_t>(s.integer("charset", 0, 255));
                t.face = s.text("face");
                t.style |= kDialogSetFont;
            }
            else if (keyword == "CONTROL")
            {
                if (t.items.size() >= 0xFFFF)
                    throw failure("too many controls");
                dialog_item_template item;
                item.window_class = s.field("control class", true);
                item.id = static_cast<uint32_t>(s.integer("control id", -1, 0xFFFFFFFFll));
                item.style = s.style("control style");
                item.x = unit(s, "x");
                item.y = unit(s, "y");
                item.cx = unit(s, "cx");
                item.cy = unit(s, "cy");
                item.title = s.field("control title", false);
                while (!s.done())
                {
                    const token &option = s.next("option");
                    if (!option.quoted && option.text == "EXSTYLE")
                        item.ex_style = s.style("extended style");
                    else if (!option.quoted && option.text == "HELPID")
                        item.help_id = static_cast<uint32_t>(s.integer("help id", 0, 0xFFFFFFFFll));
                    else
                        throw failure("unknown control option \"" + option.text + "\"");
                }
                t.items.push_back(std::move(item));
            }
            else if (keyword == "END")
                ended = true;
            else
                throw failure("unknown keyword " + keyword);
            s.end();
        }
        if (!have_dialog)
            throw failure("the file must start with DIALOG <id>");
        if (!have_rect)
            throw failure("the dialog has no RECT");
        if (!ended)
            throw failure("the dialog has no END");
        // A FONT line decides DS_SETFONT, whatever STYLE said.
        if (t.face.empty())
            t.style &= ~kDialogSetFont;
        else
            t.style |= kDialogSetFont;
    }
    catch (const failure &f)
    {
        error = "line " + std::to_string(number) + ": " + f.message;
        return false;
    }
    out = std::move(t);
    return true;
}
} // namespace platform::ui::dlgc
