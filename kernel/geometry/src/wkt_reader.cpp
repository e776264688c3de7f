// The well-known-text reader: a tokenizer over a C stream and a descent parser with one function
// per clause. The grammar does not nest beyond PROJCS > GEOGCS > DATUM > SPHEROID > AUTHORITY, so
// the depth of the calls is fixed; every token is taken from the stream once, and any token that
// does not fit ends the parse.
#include "wkt_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ORVA::OGC::WKT::detail
{
namespace
{

// Reads a GEOGCS or PROJCS text from a C stream into a CoordinateSystem. parse() builds a parser,
// whose tokenizer turns characters into typed tokens; the clause functions compare these with what
// the grammar needs and store the values straight into the tree. A clause function returns after
// taking its own closing bracket, so the next one can pick up from there and the calls chain with
// &&. Failure travels up as a plain false and leaves the fields already read in place, while kind
// is set only after the end of the text has been seen.
enum class token_kind
{
    open,  // "[" or "("
    close, // "]" or ")"
    comma,
    string,
    number,
    keyword,
    word,
    end,
    error,
};

// none marks a token that is not a keyword. No parser function asks for refused, so meeting such a
// keyword ends the parse.
enum class keyword
{
    none,
    PROJCS,
    GEOGCS,
    DATUM,
    SPHEROID,
    PRIMEM,
    UNIT,
    AXIS,
    TOWGS84,
    AUTHORITY,
    PROJECTION,
    PARAMETER,
    LINUNIT,
    refused, // a keyword of the grammar that this reader accepts nowhere
};

struct keyword_entry
{
    const char *text;
    keyword id;
};

// Matching respects case, so "geogcs" is an ordinary word and cannot open a file. The refused
// names are listed so that they do not pass as words, for instance as the orientation of an axis.
constexpr keyword_entry kKeywords[] = {
    {"PROJCS", keyword::PROJCS},
    {"GEOGCS", keyword::GEOGCS},
    {"DATUM", keyword::DATUM},
    {"SPHEROID", keyword::SPHEROID},
    {"PRIMEM", keyword::PRIMEM},
    {"UNIT", keyword::UNIT},
    {"AXIS", keyword::AXIS},
    {"TOWGS84", keyword::TOWGS84},
    {"AUTHORITY", keyword::AUTHORITY},
    {"PROJECTION", keyword::PROJECTION},
    {"PARAMETER", keyword::PARAMETER},
    {"LINUNIT", keyword::LINUNIT},
    {"GEOCCS", keyword::refused},
    {"VERT_CS", keyword::refused},
    {"COMPD_CS", keyword::refused},
    {"LOCAL_CS", keyword::refused},
    {"FITTED_CS", keyword::refused},
    {"VERT_DATUM", keyword::refused},
    {"LOCAL_DATUM", keyword::refused},
    {"PARAM_MT", keyword::refused},
    {"CONCAT_MT", keyword::refused},
    {"INVERSE_MT", keyword::refused},
    {"PASSTHROUGH_MT", keyword::refused},
};

struct token
{
    // Starts as error, so a read function reports failure simply by returning early.
    token_kind kind = token_kind::error;
    keyword word_id = keyword::none;
    CStringA text; // of a string or a word
    double number = 0;
};

// This test and the two below spell out their characters, so the locale has no say in them, and
// EOF can be passed in and is refused.
bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
bool is_digit(int c)
{
    return c >= '0' && c <= '9';
}
bool is_letter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

class tokenizer
{
public:
    explicit tokenizer(std::FILE *f) : m_file(f) {}

    // Skips white space, then lets the first character pick the kind. A character that starts no
    // token, such as ";", is consumed and comes back as the initial error.
    token next()
    {
        token t;
        int c = std::getc(m_file);
        while (is_space(c))
            c = std::getc(m_file);
        switch (c)
        {
        case EOF:
            t.kind = token_kind::end;
            return t;
        case '[':
        case '(':
            t.kind = token_kind::open;
            return t;
        case ']':
        case ')':
            t.kind = token_kind::close;
            return t;
        case ',':
            t.kind = token_kind::comma;
            return t;
        case '"':
            read_string(t);
            return t;
        default:
            break;
        }
        if (c == '+' || c == '-' || c == '.' || is_digit(c))
            read_number(c, t);
        else if (is_letter(c) || c == '_')
            read_word(c, t);
        return t;
    }

private:
    // There are no escapes: the string runs to the next quote and a backslash is an ordinary
    // character. Two quotes in a row give a valid, empty string.
    void read_string(token &t)
    {
        std::string text;
        for (;;)
        {
            const int c = std::getc(m_file);
            // A string has to close on the line it began on; otherwise t goes back still marked as
            // error.
            if (c == EOF || c == '\n' || c == '\r')
                return;
            if (c == '"')
                break;
            text.push_back(static_cast<char>(c));
        }
        t.text = CStringA(text.c_str(), static_cast<int>(text.size()));
        t.kind = token_kind::string;
    }

    // Digits, a point with digits before or after it or both, then an exponent with digits; a
    // sign may be followed by white space. Digits alone are a 32-bit unsigned count, saturating.
    void read_number(int c, token &t)
    {
        bool negative = false;
        if (c == '+' || c == '-')
        {
            // text collects only the magnitude; the sign is applied to the finished value at the
            // end.
            negative = c == '-';
            c = std::getc(m_file);
            while (is_space(c))
                c = std::getc(m_file);
        }
        std::string text;
        // Appends the digits from c on; c is left at the first character after them.
        const auto digits = [&]()
        {
            size_t n = 0;
            while (is_digit(c))
            {
                text.push_back(static_cast<char>(c));
                ++n;
                c = std::getc(m_file);
            }
            return n;
        };
        size_t mantissa = digits();
        // Taken before a point can be added, so for an integer it is the number of digits the
        // conversion loop below walks over.
        const size_t whole = text.size();
        bool integer = true;
        if (c == '.')
        {
            integer = false;
            text.push_back('.');
            c = std::getc(m_file);
            mantissa += digits();
        }
        // A sign or a point alone is no number, whereas "5." and ".5" each have a digit and pass.
        if (mantissa == 0)
            return;
        if (c == 'e' || c == 'E')
        {
            integer = false;
            text.push_back('e');
            c = std::getc(m_file);
            if (c == '+' || c == '-')
            {
                text.push_back(static_cast<char>(c));
                c = std::getc(m_file);
            }
            // An exponent needs digits, so "1e" is an error and not a 1 with something after it.
            if (digits() == 0)
                return;
        }
        // The character that ended the number, often "," or "]", belongs to the next token. C
        // guarantees one character of push-back, and one is all that is needed here.
        if (c != EOF)
            std::ungetc(c, m_file);
        double v;
        if (integer)
        {
            uint64_t count = 0;
            // The loop stops once count passes the 32-bit maximum, so the 64-bit product cannot
            // overflow: it reaches at most 4294967295 * 10 + 9. The text 6378137 gives 6378137,
            // and 5000000000 ends as 4294967295.
            for (size_t i = 0; i < whole && count <= UINT32_MAX; ++i)
                count = count * 10 + static_cast<unsigned>(text[i] - '0');
            v = static_cast<double>(count > UINT32_MAX ? uint64_t{UINT32_MAX} : count);
        }
        else
        {
            v = std::strtod(text.c_str(), nullptr); // numbers are read in the "C" form
        }
        t.number = negative ? -v : v;
        t.kind = token_kind::number;
    }

    void read_word(int c, token &t)
    {
        std::string text;
        // Digits count as part of a word after its first character, which TOWGS84 needs.
        while (is_letter(c) || is_digit(c) || c == '_')
        {
            text.push_back(static_cast<char>(c));
            c = std::getc(m_file);
        }
        if (c != EOF)
            std::ungetc(c, m_file);
        t.kind = token_kind::word;
        for (const keyword_entry &k : kKeywords)
        {
            if (text == k.text)
            {
                // A keyword is told by word_id alone; its text stays empty.
                t.kind = token_kind::keyword;
                t.word_id = k.id;
                return;
            }
        }
        t.text = CStringA(text.c_str(), static_cast<int>(text.size()));
    }

    // Borrowed from the caller: the tokenizer does not open, rewind or close the stream.
    std::FILE *m_file;
};

// A token cannot be given back once next() has returned it. A function that faces a choice
// therefore keeps the token in t and tests it against each alternative.
class parser
{
public:
    explicit parser(std::FILE *f) : m_tokens(f) {}

    bool file(CoordinateSystem &cs)
    {
        const token t = m_tokens.next();
        if (is_keyword(t, keyword::GEOGCS))
        {
            // Nothing may follow the last bracket: a second clause or stray text makes the parse
            // fail, while trailing white space is skipped by the tokenizer.
            if (!geogcs(cs.geogcs) || !expect(token_kind::end))
                return false;
            cs.kind = CoordinateSystem::kind_geographic;
            return true;
        }
        if (is_keyword(t, keyword::PROJCS))
        {
            if (!projcs(cs.projcs) || !expect(token_kind::end))
                return false;
            cs.kind = CoordinateSystem::kind_projected;
            return true;
        }
        return false;
    }

private:
    static bool is_keyword(const token &t, keyword k)
    {
        return t.kind == token_kind::keyword && t.word_id == k;
    }

    // The token is used up whether or not it fits, so after a failed expect there is no trying
    // something else in its place.
    bool expect(token_kind kind) { return m_tokens.next().kind == kind; }
    bool expect_keyword(keyword k) { return is_keyword(m_tokens.next(), k); }

    bool string(CStringA &out)
    {
        token t = m_tokens.next();
        if (t.kind != token_kind::string)
            return false;
        out = t.text;
        return true;
    }

    bool number(double &out)
    {
        const token t = m_tokens.next();
        if (t.kind != token_kind::number)
            return false;
        out = t.number;
        return true;
    }

    // "," then a number.
    bool comma_number(double &out) { return expect(token_kind::comma) && number(out); }

    // After a clause's fixed members: "]", or "," AUTHORITY-clause "]".
    bool authority_tail(AUTHORITY &a)
    {
        const token t = m_tokens.next();
        if (t.kind == token_kind::close)
            return true;
        // authority() takes its own "]" and the last expect takes that of the parent: in
        // UNIT["Meter",1.0,AUTHORITY["EPSG","9001"]] both brackets are read here.
        return t.kind == token_kind::comma && expect_keyword(keyword::AUTHORITY) && authority(a) &&
               expect(token_kind::close);
    }

    // The clauses from their "[" on; the keyword has been read.
    bool authority(AUTHORITY &a)
    {
        // The operands of && run from left to right and each takes tokens, so their order is the
        // order of the text and must not be changed.
        return expect(token_kind::open) && string(a.name) && expect(token_kind::comma) && string(a.code) &&
               expect(token_kind::close);
    }

    bool axis(AXIS &a)
    {
        if (!expect(token_kind::open) || !string(a.name) || !expect(token_kind::comma))
            return false;
        const token t = m_tokens.next();
        // A quoted orientation arrives as a string and a clause name as a keyword, so both are
        // refused here.
        if (t.kind != token_kind::word)
            return false;
        a.orientation = t.text;
        return expect(token_kind::close);
    }

    bool towgs84(TOWGS84 &w)
    {
        // The first value follows the bracket directly; the other six each bring a comma, hence
        // the loop from 1. Fewer or more than seven values fail.
        if (!expect(token_kind::open) || !number(w.values[0]))
            return false;
        for (int i = 1; i < 7; ++i)
            if (!comma_number(w.values[i]))
                return false;
        return expect(token_kind::close);
    }

    bool spheroid(SPHEROID &s)
    {
        return expect(token_kind::open) && string(s.name) && comma_number(s.semi_major_axis) &&
               comma_number(s.inverse_flattening) && authority_tail(s.authority);
    }

    bool datum(DATUM &d)
    {
        if (!expect(token_kind::open) || !string(d.name) || !expect(token_kind::comma) ||
            !expect_keyword(keyword::SPHEROID) || !spheroid(d.spheroid))
            return false;
        token t = m_tokens.next();
        if (t.kind == token_kind::close)
            return true;
        if (t.kind != token_kind::comma)
            return false;
        // TOWGS84 may be followed by an AUTHORITY, but not the other way round, so each branch has
        // its own ending.
        t = m_tokens.next();
        if (is_keyword(t, keyword::TOWGS84))
            return towgs84(d.towgs84) && authority_tail(d.authority);
        return is_keyword(t, keyword::AUTHORITY) && authority(d.authority) && expect(token_kind::close);
    }

    bool primem(PRIMEM &p)
    {
        return expect(token_kind::open) && string(p.name) && comma_number(p.longitude) &&
               authority_tail(p.authority);
    }

    bool unit(UNIT &u)
    {
        return expect(token_kind::open) && string(u.name) && comma_number(u.factor) &&
               authority_tail(u.authority);
    }

    // After the unit of a system: "]", or the two axes and an optional authority, or the
    // authority alone, then "]". A geographic system in three dimensions as ESRI spells it
    // (GDAL's "WGS_1984_3D") names its height unit first; only metres keep it a known system.
    bool system_tail(AXIS &a1, AXIS &a2, AUTHORITY &a, bool height_unit_allowed = false)
    {
        token t = m_tokens.next();
        if (t.kind == token_kind::close)
            return true;
        if (t.kind != token_kind::comma)
            return false;
        t = m_tokens.next();
        if (height_unit_allowed && is_keyword(t, keyword::LINUNIT))
        {
            // The height unit is checked and then dropped, since the tree has no field for it;
            // saving such a system writes it without the LINUNIT clause.
            UNIT height;
            // The inner call leaves height_unit_allowed at false, so a second LINUNIT is refused
            // and the recursion goes one level deep at most.
            return unit(height) && height.is_meter() && system_tail(a1, a2, a);
        }
        // A first AXIS obliges the text to give a second, so after a successful parse a system has
        // read both or neither.
        if (is_keyword(t, keyword::AXIS))
            return axis(a1) && expect(token_kind::comma) && expect_keyword(keyword::AXIS) && axis(a2) &&
                   authority_tail(a);
        return is_keyword(t, keyword::AUTHORITY) && authority(a) && expect(token_kind::close);
    }

    bool geogcs(GEOGCS &g)
    {
        // Only this function allows the height unit, so it may appear in a GEOGCS nested in a
        // PROJCS, but not after the PROJCS's own linear unit.
        return expect(token_kind::open) && string(g.name) && expect(token_kind::comma) &&
               expect_keyword(keyword::DATUM) && datum(g.datum) && expect(token_kind::comma) &&
               expect_keyword(keyword::PRIMEM) && primem(g.primem) && expect(token_kind::comma) &&
               expect_keyword(keyword::UNIT) && unit(g.unit) &&
               system_tail(g.axis1, g.axis2, g.authority, true);
    }

    bool projection(PROJECTION &p)
    {
        return expect(token_kind::open) && string(p.name) && authority_tail(p.authority);
    }

    bool parameter(PARAMETER &p)
    {
        return expect(token_kind::open) && string(p.name) && comma_number(p.value) &&
               expect(token_kind::close);
    }

    bool projcs(PROJCS &p)
    {
        if (!expect(token_kind::open) || !string(p.name) || !expect(token_kind::comma) ||
            !expect_keyword(keyword::GEOGCS) || !geogcs(p.geogcs) || !expect(token_kind::comma) ||
            !expect_keyword(keyword::PROJECTION) || !projection(p.projection) || !expect(token_kind::comma))
            return false;
        // Parameters, each followed by ",", until the linear unit.
        for (;;)
        {
            // The comma before this token has already been taken, so a keyword must come now. UNIT
            // straight after the projection is accepted and leaves the list without new entries.
            const token t = m_tokens.next();
            if (is_keyword(t, keyword::UNIT))
                break;
            if (!is_keyword(t, keyword::PARAMETER))
                return false;
            PARAMETER parameter_clause;
            if (!parameter(parameter_clause) || !expect(token_kind::comma))
                return false;
            // Added only after the whole clause and its comma have been read, so a broken clause
            // does not enter the list. Repeated names are kept in the order of the text.
            p.parameters.push_back(parameter_clause);
        }
        // The loop has already taken the UNIT keyword, so unit() starts at its bracket. A
        // PARAMETER after the unit is refused by system_tail.
        return unit(p.unit) && system_tail(p.axis1, p.axis2, p.authority);
    }

    tokenizer m_tokens;
};

} // namespace

// Reads from the stream's current position and leaves closing it to the caller.
bool parse(std::FILE *f, CoordinateSystem &cs)
{
    parser p(f);
    return p.file(cs);
}

} // namespace ORVA::OGC::WKT::detail
