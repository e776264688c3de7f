// Command-line option parsing for the console programs.
#include <orva/get_options.h>

#include <orva/format.h>
#include <platform/console.h>

#include <cstdarg>
#include <cwchar>

namespace ORVA
{

namespace
{

// One reporter line on stderr, formatted by the kernel formatter (wide "%s" texts) and written
// as UTF-8, so that the stream's narrow output elsewhere keeps working.
void report(const wchar_t *format, ...)
{
    small_format_buffer<256> line;
    va_list args;
    va_start(args, format);
    line.vformat(format, args);
    va_end(args);
    platform::write_console(stderr, line.text);
}

} // namespace

CGetOptions::CGetOptions(int32_t argument_count, const wchar_t *const *arguments,
                         const wchar_t *short_options, const Option *long_options, int32_t *long_index)
    : m_program_name(arguments && argument_count > 0 ? arguments[0] : L""), m_argument_count(argument_count),
      m_arguments(arguments), m_short_options(short_options ? short_options : L""), m_in_order(false),
      m_long_options(long_options), m_long_index(long_index)
{
    if (*m_short_options == L'-')
    {
        m_in_order = true;
        ++m_short_options;
    }
}

void CGetOptions::Rewind()
{
    m_index = 1;
    m_errors = 0;
    m_argument = nullptr;
    m_cluster = nullptr;
    m_option_char = -1;
}

int32_t CGetOptions::EndOfOptions()
{
    m_option_char = -1;
    return -1;
}

int32_t CGetOptions::Operand(const wchar_t *argument)
{
    m_argument = argument;
    ++m_index;
    m_option_char = 1;
    return 1;
}

void CGetOptions::AdvanceCluster()
{
    if (m_cluster[1] == 0)
    {
        ++m_index;
        m_cluster = nullptr;
    }
    else
    {
        ++m_cluster;
    }
}

int32_t CGetOptions::GetNext()
{
    m_argument = nullptr;
    if (m_index >= m_argument_count)
        return EndOfOptions();

    if (!m_cluster)
    {
        const wchar_t *argument = m_arguments[m_index];
        if (argument[0] != m_prefix)
        {
            if (m_in_order)
                return Operand(argument);
            return EndOfOptions();
        }
        m_cluster = argument + 1;
    }

    const wchar_t c = *m_cluster;
    m_option_char = c;
    // A lone "-", an argument "--" or a cluster ending in '-' ends the options and is consumed.
    if (c == 0 || (c == m_prefix && m_cluster[1] == 0))
    {
        m_cluster = nullptr;
        ++m_index;
        return EndOfOptions();
    }
    if (c == m_prefix)
        return LongOption(m_cluster + 1);
    if (c == L':')
    {
        UnrecognizedOption(static_cast<int32_t>(c));
        AdvanceCluster();
        ++m_errors;
        return L':';
    }
    const wchar_t *entry = std::wcschr(m_short_options, c);
    if (!entry)
    {
        UnrecognizedOption(static_cast<int32_t>(c));
        AdvanceCluster();
        ++m_errors;
        return L'?';
    }
    if (entry[1] == L':')
    {
        if (m_cluster[1] != 0)
        {
            m_argument = m_cluster + 1;
        }
        else
        {
            ++m_index;
            if (m_index >= m_argument_count)
            {
                m_cluster = nullptr;
                OptionRequiresArgument(static_cast<int32_t>(c));
                ++m_errors;
                return L':';
            }
            m_argument = m_arguments[m_index];
        }
        ++m_index;
        m_cluster = nullptr;
        return c;
    }
    AdvanceCluster();
    return c;
}

int32_t CGetOptions::LongOption(const wchar_t *text)
{
    m_cluster = nullptr;
    if (!m_long_options)
    {
        if (m_in_order)
            return Operand(m_arguments[m_index]);
        return EndOfOptions();
    }

    const wchar_t *equals = std::wcschr(text, L'=');
    const size_t length = equals ? static_cast<size_t>(equals - text) : std::wcslen(text);
    int32_t matches = 0;
    const Option *option = FindLongOption(text, length, matches);
    if (!option)
    {
        if (matches == 0)
            UnrecognizedOption(text);
        else
            AmbiguousOption(text);
        ++m_index;
        ++m_errors;
        return L'?';
    }

    if (option->has_argument <= 0)
    {
        if (equals)
        {
            OptionTakesNoArgument(option->name);
            ++m_index;
            ++m_errors;
            return L':';
        }
    }
    else if (equals)
    {
        m_argument = equals + 1;
    }
    else if (option->has_argument == 1)
    {
        ++m_index;
        if (m_index >= m_argument_count)
        {
            OptionRequiresArgument(option->name);
            ++m_errors;
            ++m_index;
            return L':';
        }
        m_argument = m_arguments[m_index];
    }
    else
    {
        // An optional argument that is absent is the empty text, never null.
        m_argument = text + length;
    }

    if (m_long_index)
        *m_long_index = static_cast<int32_t>(option - m_long_options);
    ++m_index;
    m_option_char = option->value;
    if (option->flag)
    {
        *option->flag = option->value;
        return 0;
    }
    return option->value;
}

const CGetOptions::Option *CGetOptions::FindLongOption(const wchar_t *text, size_t length,
                                                       int32_t &matches) const
{
    matches = 0;
    const Option *found = nullptr;
    for (const Option *o = m_long_options; o && o->name; ++o)
    {
        if (std::wcsncmp(o->name, text, length) != 0)
            continue;
        if (o->name[length] == 0)
        {
            matches = 1;
            return o;
        }
        ++matches;
        found = o;
    }
    return matches == 1 ? found : nullptr;
}

void CGetOptions::OptionRequiresArgument(int32_t option) const
{
    report(L"%s: option requires an argument -- %c\n", m_program_name, static_cast<wchar_t>(option));
}

void CGetOptions::OptionRequiresArgument(const wchar_t *name) const
{
    report(L"%s: option `--%s' requires an argument\n", m_program_name, name);
}

void CGetOptions::OptionTakesNoArgument(const wchar_t *name) const
{
    report(L"%s: option `--%s' takes no argument\n", m_program_name, name);
}

void CGetOptions::UnrecognizedOption(int32_t option) const
{
    report(L"%s: unrecognized option -- %c\n", m_program_name, static_cast<wchar_t>(option));
}

void CGetOptions::UnrecognizedOption(const wchar_t *name) const
{
    report(L"%s: unrecognized option `--%s'\n", m_program_name, name);
}

void CGetOptions::AmbiguousOption(const wchar_t *name) const
{
    report(L"%s: option `--%s' is ambiguous\n", m_program_name, name);
}

} // namespace ORVA
