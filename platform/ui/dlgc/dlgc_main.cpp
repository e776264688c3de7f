// dlgc: compiles the text form of one dialog template (dlg_text.h) into the extended template
// bytes that the build puts into a module's resource table as its RT_DIALOG resource.
//
//   orva_dlgc <input.dlg> <output>
//
// Errors name the file and line and leave no output behind; the output is written beside its
// final name first and renamed, so an interrupted build never keeps half a template.
#include "dlg_text.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: orva_dlgc <input.dlg> <output>\n";
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];
    std::ifstream in(input, std::ios::binary);
    if (!in)
    {
        std::cerr << input << ": cannot open the file\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    platform::ui::dialog_template t;
    unsigned id = 0;
    std::string error;
    if (!platform::ui::dlgc::parse_dlg_text(text.str(), t, id, error))
    {
        std::cerr << input << ": " << error << "\n";
        return 1;
    }
    const std::vector<unsigned char> bytes = platform::ui::write_dialog_template(t);
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
        {
            std::remove(temporary.c_str());
            std::cerr << output << ": cannot write the file\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        std::cerr << output << ": cannot write the file\n";
        return 1;
    }
    return 0;
}
