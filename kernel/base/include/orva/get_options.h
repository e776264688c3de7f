// The command-line option parser of the console programs, in the getopt conventions: clusters of
// one-letter options after '-', long options after "--" matched by unique prefix with "=value",
// and an in-order mode that returns operands as they come. The argument array is never reordered
// or copied.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ORVA
{

class CGetOptions
{
public:
    // One entry of a long-option table; the table ends with an entry whose name is null.
    struct Option
    {
        const wchar_t *name;  // without the two hyphens
        int32_t has_argument; // <= 0 none, 1 required, >= 2 optional
        int32_t *flag;        // when set, a match stores value there and GetNext returns 0
        int32_t value;        // the code returned (or stored) for this option
    };

    // Short options: the option letters, a letter followed by ':' requiring an argument; a leading
    // '-' selects in-order mode. The arrays and texts stay the caller's and must outlive the parser.
    CGetOptions(int32_t argument_count, const wchar_t *const *arguments, const wchar_t *short_options,
                const Option *long_options = nullptr, int32_t *long_index = nullptr);
    CGetOptions(const CGetOptions &) = default;

    // The next option code: -1 at the end of the options, 1 for an operand in in-order mode, '?' for an
    // unknown or ambiguous option, ':' for a missing argument, an argument given to an option that
    // takes none, or the letter ':'; 0 for a long option stored through its flag; otherwise the
    // letter or the long option's value. Every problem is reported once and its argument consumed.
    int32_t GetNext();

    int32_t GetOptionChar() const { return m_option_char; }
    // The current option's argument; null when it has none.
    const wchar_t *GetArgument() const { return m_argument; }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    int32_t GetArgumentCount() const { return m_argument_count; }
    const wchar_t *const *WholeArguments() const { return m_arguments; }
    const wchar_t *GetProgramName() const { return m_program_name; }
    bool HasErrors() const { return m_errors > 0; }
    // Starts again at argument 1 with no errors.
    void Rewind();

    // The reporters write one line each to stderr (UTF-8); a derived class may replace them.
    virtual void OptionRequiresArgument(int32_t option) const;
    virtual void OptionRequiresArgument(const wchar_t *name) const;
    virtual void OptionTakesNoArgument(const wchar_t *name) const;
    virtual void UnrecognizedOption(int32_t option) const;
    virtual void UnrecognizedOption(const wchar_t *name) const;
    virtual void AmbiguousOption(const wchar_t *name) const;

protected:
    // The entry whose name is text[0, length) exactly, else the only entry it is a prefix of; null
    // when none or several match (matches tells which). Two entries that extend the text are
    // ambiguous even when they name the same option.
    const Option *FindLongOption(const wchar_t *text, size_t length, int32_t &matches) const;

private:
    int32_t LongOption(const wchar_t *text);
    void AdvanceCluster();
    int32_t EndOfOptions();
    int32_t Operand(const wchar_t *argument);

    int32_t m_index = 1;
    int32_t m_option_char = -1;
    int32_t m_errors = 0;
    const wchar_t *m_argument = nullptr;
    const wchar_t *m_cluster = nullptr;
    const wchar_t *m_program_name;
    int32_t m_argument_count;
    const wchar_t *const *m_arguments;
    const wchar_t *m_short_options;
    bool m_in_order;
    const Option *m_long_options;
    int32_t *m_long_index;
    int32_t m_prefix = L'-';
};

} // namespace ORVA
