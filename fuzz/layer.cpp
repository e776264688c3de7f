// Layer definitions, symbol definitions and layer lists, as a data folder holds them. The first
// byte chooses the file: 0 a layer in the text form, 1 in the XML form, 2 symbols in the text
// form, 3 in the XML form, anything else a layer list whose layers and symbols may name the
// files written before.
#include "support.h"

#include <orva/geodata/layer.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const names[] = {"t.txt", "x.xml", "s.txt", "y.xml", "list.ini"};
    const unsigned mode = data[0] < 4 ? data[0] : 4;
    const std::wstring folder = orva_fuzz::scratch_named(names[mode], data + 1, size - 1);
    const ORVA::intrusive_ptr<ORVA::data_source_interface> source =
        ORVA::data_source_factory::create(ORVA::pathname(folder.c_str()), nullptr);
    if (!source)
        return 0;
    // No local copies: every file comes through the source.
    const ORVA::pathname local(L"/nonexistent/");
    ORVA::intrusive_ptr<ORVA::layer_impl> layer(new ORVA::layer_impl);
    std::vector<ORVA::layer_entry> rows;
    switch (mode)
    {
    case 0:
    case 1:
        if (layer->load(source, mode == 0 ? L"t.txt" : L"x.xml", L"L", local))
            (void)layer->get_layer_data(rows);
        break;
    case 2:
    case 3:
        (void)layer->load_symbol(source, mode == 2 ? L"s.txt" : L"y.xml");
        break;
    default:
    {
        ORVA::layer_manager_impl manager(local);
        (void)manager.load(nullptr, ORVA::pathname((folder + L"list.ini").c_str()));
        for (unsigned i = 0; i < manager.layer_size(); ++i)
            (void)manager.get_layer_data(i, rows);
    }
    }
    return 0;
}
