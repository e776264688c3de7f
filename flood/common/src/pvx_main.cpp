// The process entry of a flood console program, compiled into each program: the arguments come
// as UTF-8 and reach the program as wide text.
#include <pvx/pvx_app.h>

#include <orva/encoding.h>

#include <vector>

int main(int argc, char **argv)
{
    std::vector<ORVA::CStringW> texts;
    texts.reserve(static_cast<size_t>(argc > 0 ? argc : 0));
    for (int i = 0; i < argc; ++i)
        texts.push_back(ORVA::UTF8ToUnicode(argv[i], -1));
    std::vector<const wchar_t *> arguments;
    arguments.reserve(texts.size() + 1);
    for (const ORVA::CStringW &text : texts)
        arguments.push_back(text.GetString());
    arguments.push_back(nullptr);
    return PvxRunApp(argc, arguments.data());
}
