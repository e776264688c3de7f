// The objects the library makes when it loads, in this order after the support log: its table of
// localised texts, the index list of the draped shapes, the empty point list of shapes without
// points, and the weather preset table. The support log comes first because it is made in the
// translation unit linked before this one. While loaded, the library also serves the kernel's port
// to the view's vector layer switches.
#include <orva/geometry/lines.h>
#include <orva/resource_mgr.h>

#include "weather_effect.h"

#include <orva/geodata/view3d_port.h>
#include <orva/scene/view3d.h>

#include <cstdint>

namespace ORVA
{
namespace
{
// The library's texts: the names of the Sun and the Moon, of the two ride modes of the transport
// animation, of the 89 constellation figures in figure order and of the weather presets.
constexpr resource_id_name_pair kSceneStrings[] = {{0, L"sun"},
                                                   {1, L"moon"},
                                                   {2, L"driversSeat"},
                                                   {3, L"demoView"},
                                                   {4, L"constellationAnd"},
                                                   {5, L"constellationAnt"},
                                                   {6, L"constellationAps"},
                                                   {7, L"constellationAql"},
                                                   {8, L"constellationAqr"},
                                                   {9, L"constellationAra"},
                                                   {10, L"constellationAri"},
                                                   {11, L"constellationAur"},
                                                   {12, L"constellationBoo"},
                                                   {13, L"constellationCae"},
                                                   {14, L"constellationCam"},
                                                   {15, L"constellationCap"},
                                                   {16, L"constellationCar"},
                                                   {17, L"constellationCas"},
                                                   {18, L"constellationCen"},
                                                   {19, L"constellationCep"},
                                                   {20, L"constellationCet"},
                                                   {21, L"constellationCha"},
                                                   {22, L"constellationCir"},
                                                   {23, L"constellationCMa"},
                                                   {24, L"constellationCMi"},
                                                   {25, L"constellationCnc"},
                                                   {26, L"constellationCol"},
                                                   {27, L"constellationCom"},
                                                   {28, L"constellationCrA"},
                                                   {29, L"constellationCrB"},
                                                   {30, L"constellationCrt"},
                                                   {31, L"constellationCru"},
                                                   {32, L"constellationCrv"},
                                                   {33, L"constellationCVn"},
                                                   {34, L"constellationCyg"},
                                                   {35, L"constellationDel"},
                                                   {36, L"constellationDor"},
                                                   {37, L"constellationDra"},
                                                   {38, L"constellationEqu"},
                                                   {39, L"constellationEri"},
                                                   {40, L"constellationFor"},
                                                   {41, L"constellationGem"},
                                                   {42, L"constellationGru"},
                                                   {43, L"constellationHer"},
                                                   {44, L"constellationHor"},
                                                   {45, L"constellationHya"},
                                                   {46, L"constellationHyi"},
                                                   {47, L"constellationInd"},
                                                   {48, L"constellationLac"},
                                                   {49, L"constellationLeo"},
                                                   {50, L"constellationLep"},
                                                   {51, L"constellationLib"},
                                                   {52, L"constellationLMi"},
                                                   {53, L"constellationLup"},
                                                   {54, L"constellationLyn"},
                                                   {55, L"constellationLyr"},
                                                   {56, L"constellationMen"},
                                                   {57, L"constellationMic"},
                                                   {58, L"constellationMon"},
                                                   {59, L"constellationMus"},
                                                   {60, L"constellationNor"},
                                                   {61, L"constellationOct"},
                                                   {62, L"constellationOph"},
                                                   {63, L"constellationOri"},
                                                   {64, L"constellationPav"},
                                                   {65, L"constellationPeg"},
                                                   {66, L"constellationPer"},
                                                   {67, L"constellationPhe"},
                                                   {68, L"constellationPic"},
                                                   {69, L"constellationPsA"},
                                                   {70, L"constellationPsc"},
                                                   {71, L"constellationPup"},
                                                   {72, L"constellationPyx"},
                                                   {73, L"constellationRet"},
                                                   {74, L"constellationScl"},
                                                   {75, L"constellationSco"},
                                                   {76, L"constellationSct"},
                                                   {77, L"constellationSerCaput"},
                                                   {78, L"constellationSerCauda"},
                                                   {79, L"constellationSex"},
                                                   {80, L"constellationSge"},
                                                   {81, L"constellationSgr"},
                                                   {82, L"constellationTau"},
                                                   {83, L"constellationTel"},
                                                   {84, L"constellationTrA"},
                                                   {85, L"constellationTri"},
                                                   {86, L"constellationTuc"},
                                                   {87, L"constellationUMa"},
                                                   {88, L"constellationUMi"},
                                                   {89, L"constellationVel"},
                                                   {90, L"constellationVir"},
                                                   {91, L"constellationVol"},
                                                   {92, L"constellationVul"},
                                                   {93, L"weatherFine"},
                                                   {94, L"weatherClear"},
                                                   {95, L"weatherSlightly"},
                                                   {96, L"weatherCloudy"},
                                                   {97, L"weatherRainy"},
                                                   {98, L"weatherSnowy"},
                                                   {0, nullptr}};
// The counts are written by hand: 100 is the array's length with its closing null entry, 99 the
// number of texts, ids 0 to 98. Adding a text means changing both. The closing entry repeats id 0,
// so only its null name tells it from the first text. The ids run without gaps: constellation
// figure k, counted from 0, has id 4 + k, so the last, k = 88, has 92, and the six weather texts
// follow from 93. Being constinit, the table is ready before any constructor runs at load.
constinit const resource_initialize_data kSceneTable = {kSceneStrings, 100, 99, nullptr, 0, nullptr, 0};

// Objects in one translation unit that need construction at load are built in the order of their
// definitions, and destroyed in reverse. Moving a definition here therefore changes the load order
// and the unload order together. The constructor receives kSceneTable, which is
// constant-initialised and so already filled in.
resource_mgr g_scene_resources(L"orvascene.res.xml", kSceneTable);
// Compile-time data that takes no part in the construction order, so it can be read at any moment
// of loading.
constexpr uint32_t kDrapedIndices[3] = {0, 1, 2};
// One shared object stands in for every shape without points, so a reference to it can be handed
// out without allocating. It is const because a point added to it would appear in all those
// shapes.
const latlon_line_t g_empty_line;
// The array is writable and single: a change made through presets() is seen by every later caller.
// Nothing here locks it, so threads that share it must arrange their own order. Its length of 6
// matches the six weather texts, ids 93 to 98.
glweather_effect_impl::preset g_weather_presets[6];

// The three port functions are free functions because the port stores plain function pointers.
// Each tests the view first, and the && keeps a null view from being dereferenced; the answer is
// then false. Otherwise the view's own result is passed on unchanged.
bool port_set_layer(view3d *view, int bit, bool on, view3d_pane_id pane)
{
    return view != nullptr && view->set_pane_vector_layer(bit, on, pane);
}

// False has two meanings here: the layer bit is off in that pane, or there is no view. A caller
// that must tell them apart has to check the view itself.
bool port_get_layer(view3d *view, int bit, view3d_pane_id pane)
{
    return view != nullptr && view->get_pane_vector_layer(bit, pane);
}

// Takes no pane, unlike the two functions above, because it asks the view to update all of them.
bool port_update(view3d *view)
{
    return view != nullptr && view->update_all_panes();
}

// Ties the port to the lifetime of the loaded library. The constructor runs at load and the
// destructor at unload, so the kernel is not left with pointers into code that is gone. As the
// last object defined here, it is built after the others and destroyed before them, so the port is
// served only while they exist.
struct vector_port_installer
{
    // The braces fill the port by position, so the functions must stay in the order set, get,
    // update. The call installs the new port and returns the one it replaces, which is kept for
    // the destructor.
    vector_port_installer() : previous(set_view3d_vector_port({&port_set_layer, &port_get_layer, &port_update})) {}
    // Puts back whatever was installed before. This relies on nesting: a port installed later by
    // other code should be removed before this one, since the restore overwrites the current port
    // without looking at it.
    ~vector_port_installer() { set_view3d_vector_port(previous); }
    view3d_vector_port previous;
} g_vector_port;
} // namespace

namespace detail
{
// The objects above have internal linkage, so accessors like this one are the way other
// translation units reach them. It returns the object without building it on demand; code that
// runs during another unit's static initialisation must therefore be sure that this unit's objects
// are constructed first.
resource_mgr &scene_resources() noexcept
{
    return g_scene_resources;
}

// The bare pointer carries no length: exactly three indices, 0, 1 and 2, may be read from it. The
// storage is static, so the pointer stays valid while the library is loaded and must not be freed.
const uint32_t *draped_index_list() noexcept
{
    return kDrapedIndices;
}

// The reference always names the same object, so its address stays the same from call to call.
const latlon_line_t &empty_shape_line() noexcept
{
    return g_empty_line;
}
} // namespace detail

// Returns a reference to the whole array, not a pointer to its first element, so the length 6 is
// part of the type and a caller can use a range-based for or std::size. The number here must equal
// the one in the definition of g_weather_presets, otherwise the return does not compile.
glweather_effect_impl::preset (&glweather_effect_impl::presets())[6]
{
    return g_weather_presets;
}
} // namespace ORVA
