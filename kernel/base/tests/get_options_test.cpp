#include <orva/get_options.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using ORVA::CGetOptions;

int32_t g_flag = 0;

const CGetOptions::Option kLongOptions[] = {
    {L"verbose", 0, nullptr, 'v'}, {L"version", 0, nullptr, 'V'},  {L"output", 1, nullptr, 'o'},
    {L"level", 2, nullptr, 'l'},   {L"versions", 0, nullptr, 'V'}, {L"flagged", 0, &g_flag, 7},
    {nullptr, 0, nullptr, 0},
};

// What one GetNext gives: the code and the argument (null, or its text).
struct Step
{
    int32_t code;
    const wchar_t *argument = nullptr;
};

struct Case
{
    const char *what;
    const wchar_t *short_options;
    bool long_table;
    std::vector<const wchar_t *> arguments; // after the program name
    std::vector<Step> steps;                // the last one is the final -1
    int32_t final_index;
    const char *reported = "";
    bool rewind_and_repeat = false;
};

const Case kCases[] = {
    {"cluster with attached argument stops at an operand",
     L"ab:",
     false,
     {L"-ab5", L"x"},
     {{'a'}, {'b', L"5"}, {-1}},
     2},
    {"in-order mode returns operands",
     L"-ab:",
     false,
     {L"-ab5", L"x"},
     {{'a'}, {'b', L"5"}, {1, L"x"}, {-1}},
     3},
    {"separate required argument", L"ab:", false, {L"-b", L"val", L"-a"}, {{'b', L"val"}, {'a'}, {-1}}, 4},
    // "version" and "versions" name one option, yet a prefix of both is ambiguous.
    {"ambiguous prefixes",
     L"",
     true,
     {L"--vers", L"--ver"},
     {{'?'}, {'?'}, {-1}},
     3,
     "prog: option `--vers' is ambiguous\nprog: option `--ver' is ambiguous\n"},
    {"unique prefix and exact names",
     L"",
     true,
     {L"--verb", L"--version", L"--versions"},
     {{'v'}, {'V'}, {'V'}, {-1}},
     4},
    {"argument on a no-argument option",
     L"a",
     true,
     {L"--verbose=1", L"-a"},
     {{':'}, {'a'}, {-1}},
     3,
     "prog: option `--verbose' takes no argument\n"},
    {"missing required long argument",
     L"",
     true,
     {L"--output"},
     {{':'}, {-1}},
     3,
     "prog: option `--output' requires an argument\n"},
    {"long arguments after '=' and as the next argument",
     L"",
     true,
     {L"--output=f", L"--out", L"g", L"--output="},
     {{'o', L"f"}, {'o', L"g"}, {'o', L""}, {-1}},
     5},
    {"optional long argument",
     L"",
     true,
     {L"--level", L"--level=3", L"x"},
     {{'l', L""}, {'l', L"3"}, {-1}},
     3},
    {"lone '-' is consumed and ends the options", L"a", false, {L"-", L"-a"}, {{-1}}, 2},
    {"'--' is consumed and ends the options", L"a", true, {L"--", L"-a"}, {{-1}}, 2},
    {"cluster ending in '-'", L"a", false, {L"-a-", L"-a"}, {{'a'}, {-1}}, 2},
    {"long option inside a cluster", L"a", true, {L"-a-verbose"}, {{'a'}, {'v'}, {-1}}, 2},
    {"':' as a letter",
     L"a:",
     false,
     {L"-:a", L"x"},
     {{':'}, {'a', L"x"}, {-1}},
     3,
     "prog: unrecognized option -- :\n"},
    {"missing required short argument",
     L"ab:",
     false,
     {L"-ab"},
     {{'a'}, {':'}, {-1}},
     2,
     "prog: option requires an argument -- b\n"},
    {"unknown letter", L"a", false, {L"-xa"}, {{'?'}, {'a'}, {-1}}, 2, "prog: unrecognized option -- x\n"},
    {"unknown long option keeps its '=' part",
     L"",
     true,
     {L"--nope=3"},
     {{'?'}, {-1}},
     2,
     "prog: unrecognized option `--nope=3'\n"},
    {"flag entry stores its value", L"", true, {L"--flagged"}, {{0}, {-1}}, 2},
    {"no long table: a long option ends the options", L"a", false, {L"--verbose"}, {{-1}}, 1},
    {"no long table in order: a long option is an operand",
     L"-a",
     false,
     {L"--verbose", L"-a"},
     {{1, L"--verbose"}, {'a'}, {-1}},
     3},
    {"Rewind starts again at argument 1 with no errors",
     L"ab:",
     true,
     {L"-a", L"--vers", L"-b", L"1"},
     {{'a'}, {'?'}, {'b', L"1"}, {-1}},
     5,
     "prog: option `--vers' is ambiguous\nprog: option `--vers' is ambiguous\n",
     true},
};

void expect_steps(CGetOptions &options, const Case &c, int32_t argument_count)
{
    for (size_t i = 0; i < c.steps.size(); ++i)
    {
        const Step &step = c.steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i);
        EXPECT_EQ(options.GetNext(), step.code);
        if (step.argument)
        {
            ASSERT_NE(options.GetArgument(), nullptr);
            EXPECT_STREQ(options.GetArgument(), step.argument);
        }
        else
        {
            EXPECT_EQ(options.GetArgument(), nullptr);
        }
    }
    EXPECT_EQ(options.GetIndex(), c.final_index);
    EXPECT_EQ(options.GetOptionChar(), -1);
    if (c.final_index >= argument_count)
    {
        EXPECT_EQ(options.GetNext(), -1); // and so it stays
    }
}

TEST(GetOptions, EdgeCases)
{
    for (const Case &c : kCases)
    {
        SCOPED_TRACE(c.what);
        std::vector<const wchar_t *> argv = {L"prog"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto argc = static_cast<int32_t>(argv.size());
        CGetOptions options(argc, argv.data(), c.short_options, c.long_table ? kLongOptions : nullptr);
        g_flag = 0;
        testing::internal::CaptureStderr();
        expect_steps(options, c, argc);
        const bool had_errors = options.HasErrors();
        if (c.rewind_and_repeat)
        {
            options.Rewind();
            EXPECT_FALSE(options.HasErrors());
            EXPECT_EQ(options.GetIndex(), 1);
            expect_steps(options, c, argc);
        }
        std::fflush(stderr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.reported);
        EXPECT_EQ(had_errors, *c.reported != 0);
        EXPECT_EQ(g_flag, std::wstring(c.arguments[0]) == L"--flagged" ? 7 : 0);
    }
}

// A replaced reporter sees each problem once; nothing reaches stderr.
class QuietOptions : public CGetOptions
{
public:
    using CGetOptions::CGetOptions;
    void UnrecognizedOption(int32_t option) const override
    {
        reports.push_back(std::wstring(1, wchar_t(option)));
    }
    void AmbiguousOption(const wchar_t *name) const override { reports.push_back(name); }
    mutable std::vector<std::wstring> reports;
};

TEST(GetOptions, ReplacedReportersLongIndexAndCopies)
{
    const wchar_t *argv[] = {
        L"/opt/rivora/bin/pvxexport", L"sub", L"-q", L"--ver", L"--output", L"o.csv", L"rest"};
    int32_t long_index = -1;
    QuietOptions options(7, argv, L"a", kLongOptions, &long_index);
    EXPECT_STREQ(options.GetProgramName(), argv[0]);
    EXPECT_EQ(options.GetArgumentCount(), 7);
    EXPECT_EQ(options.WholeArguments(), argv);
    options.SetIndex(2); // past a sub-command
    testing::internal::CaptureStderr();
    EXPECT_EQ(options.GetNext(), '?');
    EXPECT_EQ(options.GetNext(), '?');
    std::fflush(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(options.reports, (std::vector<std::wstring>{L"q", L"ver"}));

    CGetOptions copy(options);
    EXPECT_EQ(options.GetNext(), 'o');
    EXPECT_EQ(long_index, 2);
    EXPECT_STREQ(options.GetArgument(), L"o.csv");
    EXPECT_EQ(options.GetNext(), -1);
    EXPECT_EQ(options.GetIndex(), 6);
    // The copy parses on from where the original was.
    EXPECT_EQ(copy.GetIndex(), 4);
    EXPECT_TRUE(copy.HasErrors());
    EXPECT_EQ(copy.GetNext(), 'o');
}

TEST(GetOptions, ReportsCarryWideNames)
{
    const wchar_t *argv[] = {L"\u6d78\u6c34", L"--\u00e9t\u00e9"};
    CGetOptions options(2, argv, L"", kLongOptions);
    testing::internal::CaptureStderr();
    EXPECT_EQ(options.GetNext(), '?');
    std::fflush(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\xE6\xB5\xB8\xE6\xB0\xB4: unrecognized option `--\xC3\xA9t\xC3\xA9'\n");
}

} // namespace
