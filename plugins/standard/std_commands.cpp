// The standard plug-in's command table and its id variables.
#include "std_command_ids.h"
#include "std_module.h"

namespace StdCmd
{
// Zero means that no id has been given yet. The command table below holds this variable's address,
// and whoever walks the table writes the id through it, so these variables can't be const and must
// not be read for their value before that. Ids follow the order of the table's rows, not the order
// of these definitions.
unsigned exitApp = 0;
unsigned about = 0;
unsigned showHelp1 = 0;
unsigned showHelp2 = 0;
unsigned showHelp3 = 0;
unsigned showHelp4 = 0;
unsigned showHelp5 = 0;
unsigned showHelp6 = 0;
unsigned showHelp7 = 0;
unsigned showHelp8 = 0;
unsigned showHelp9 = 0;
// OnPrint in std_commands2.cpp handles this id. The message map there adds no update handler for
// it, and OnPrint returns at once when there is no active view.
unsigned print = 0;
unsigned showLatLonLine = 0;
unsigned showCompass = 0;
unsigned showScale = 0;
unsigned showLookAt = 0;
// Besides being a command, this id names the picture that OnUpdateScrollMode puts on the
// scrollMode button when the view options have flag 0x8000 set and the camera kind isn't 1.
unsigned gripScroll = 0;
// The fallback picture of the scrollMode button: OnUpdateScrollMode uses it when neither
// viewVehicle nor gripScroll applies.
unsigned dragScroll = 0;
// OnUpdateScrollMode tests for this picture first, so camera kind 1 wins over the grip flag in the
// view options.
unsigned viewVehicle = 0;
// Choosing it ends the running map tool, and its button is checked while no tool runs. Its picture
// is borrowed from viewVehicle, gripScroll or dragScroll.
unsigned scrollMode = 0;
unsigned showWideMap = 0;
// First id of a run of 16. The handlers subtract it from the chosen id to get the index of a
// category in the texture menu, so a choice of viewTexture + 3 means category index 3. If exitApp
// gets id N, this one gets N + 21, by its place in the table.
unsigned viewTexture = 0;
// The 15 ids after viewTexture. Their rows must directly follow the named row in index order,
// because the message map takes element 14 as the last id of the range: with exitApp at N the run
// is N + 21 to N + 36. A row put between them would fall into the range and be handled as a
// texture choice. A change of length also touches the table rows, the message map and the array
// parameter of std_menu_in_range.
unsigned viewTexture_range[15] = {};
// First id of the vector run, with the same layout as viewTexture. It comes right after the
// texture run, at N + 37 when exitApp is N, so the two ranges touch but never share an id.
unsigned viewVector = 0;
// Element 14 closes the vector range in the message map, so these rows too must stay together
// behind viewVector.
unsigned viewVector_range[15] = {};
unsigned viewDEMnone = 0;
unsigned viewDEM0 = 0;
unsigned viewDEM1 = 0;
unsigned viewDEM2 = 0;
unsigned viewDEM3 = 0;
unsigned viewDEM4 = 0;
unsigned viewLandUseNone = 0;
unsigned viewLandUseGLCC = 0;
unsigned viewLandUse100 = 0;
unsigned viewLandUse10 = 0;
unsigned viewElevationColor = 0;
// Switches the variant of the "housingMap" vector category, not the layer itself. The item is
// enabled only while that layer is shown in the pane.
unsigned showBuildings = 0;
// Opens the toolbar dialog. Its update handler is OnUpdateBound, which is not specific to this
// command.
unsigned configToolBar = 0;
unsigned refresh = 0;
// Shares its two handlers with viewTexture. Only the first id of the run tells them apart: it
// makes std_menu_pane_of choose the wide map's pane instead of the main one.
unsigned wideMapTexture = 0;
// Has to be as long as viewTexture_range, since std_menu_in_range takes a reference to an array of
// exactly 15 and both runs index the same texture menu.
unsigned wideMapTexture_range[15] = {};
// Shares its handlers with viewVector and, like wideMapTexture, differs from it only in the pane
// that is changed.
unsigned wideMapVector = 0;
// Bound by the same rule as the other three dataset runs: 15 adjoining rows behind the named one,
// the last of them being the end of the range.
unsigned wideMapVector_range[15] = {};
unsigned splitHorizontally = 0;
unsigned splitVertically = 0;
unsigned splitQuads = 0;
unsigned cancelSplit = 0;
unsigned syncPanes = 0;
unsigned syncView = 0;
unsigned measureDistance = 0;
unsigned measureArea = 0;
unsigned config = 0;
unsigned crossSection = 0;
unsigned latlonJump = 0;
unsigned searchAddress = 0;
unsigned searchRoute = 0;
unsigned searchRouteByLength = 0;
unsigned searchRouteByTime = 0;
unsigned searchRouteUseHighway = 0;
unsigned searchRouteUseTollroad = 0;
unsigned searchRouteUseImpassable = 0;
unsigned searchRouteClear = 0;
unsigned searchAttribute = 0;
// Passed to the controller of the running map tool. Without such a controller the command does
// nothing and its item is disabled.
unsigned undo = 0;
// Works like undo, through the same active controller, but enabled by CanRedo.
unsigned redo = 0;
// The table's third column is filled for this command and a few others. It holds the class name of
// a custom item, where ordinary commands have null.
unsigned scale = 0;
unsigned zScale = 0;
// Its row names CORVARatioCmdItem, and OnUpdateSurfaceAlpha casts the item to that class. If the
// name in the table changes, the cast gives null and the shown ratio is no longer updated, without
// any error.
unsigned surfaceAlpha = 0;
// Its custom item is a CORVADateTimeCmdItem. Unlike the plain commands, this id is also the
// control id of two notifications, a changed time and a right click, and both are bound to it in
// the message map.
unsigned globalTime = 0;
unsigned setCurrentTime = 0;
unsigned ugCliffAlpha = 0;
unsigned addFavorite = 0;
unsigned editFavorite = 0;
// This row and favoriteItem1 to favoriteItem16 have names of their own in the table, so they are
// separate named commands that happen to have neighbouring ids, not a named row with unnamed
// followers.
unsigned favoriteItem = 0;
unsigned favoriteItem1 = 0;
unsigned favoriteItem2 = 0;
unsigned favoriteItem3 = 0;
unsigned favoriteItem4 = 0;
unsigned favoriteItem5 = 0;
unsigned favoriteItem6 = 0;
unsigned favoriteItem7 = 0;
unsigned favoriteItem8 = 0;
unsigned favoriteItem9 = 0;
unsigned favoriteItem10 = 0;
unsigned favoriteItem11 = 0;
unsigned favoriteItem12 = 0;
unsigned favoriteItem13 = 0;
unsigned favoriteItem14 = 0;
unsigned favoriteItem15 = 0;
unsigned favoriteItem16 = 0;
unsigned kmlLoad = 0;
unsigned kmlNew = 0;
unsigned kmlSave = 0;
unsigned kmlSaveAs = 0;
unsigned kmlDeleteAll = 0;
unsigned kmlDelete = 0;
unsigned kmlShowAttribute = 0;
unsigned kmlEditAttribute = 0;
unsigned kmlNewFolder = 0;
unsigned kmlAddMark = 0;
unsigned kmlImportMark = 0;
unsigned kmlMoveMark = 0;
unsigned shpLoad = 0;
unsigned shpDeleteAll = 0;
unsigned shpDelete = 0;
unsigned shpCoordinateSystem = 0;
unsigned lpDataLoad = 0;
unsigned lpDataDeleteAll = 0;
unsigned lpDataDelete = 0;
unsigned effectSetting = 0;
unsigned effectTransportGoto = 0;
// Heads a shorter run than the dataset menus: this row and four unnamed ones, five ids in all.
unsigned effectTransportRide1 = 0;
// The four rows must stay directly behind effectTransportRide1 in index order, so that element 3
// is the last id of the run.
unsigned effectTransportRide1_range[4] = {};
// OnMovieOutput handles this id, and the message map in std_commands2.cpp adds no update handler
// for it.
unsigned movieOutput = 0;
unsigned lightingMode = 0;
// The four lighting choices are registered with a dot, this one as "lighting.unuse". A lookup by
// name has to use that spelling and not the variable's.
unsigned lightingUnuse = 0;
unsigned lightingEye = 0;
unsigned lightingSun = 0;
unsigned lightingPosition = 0;
// The eight rows that follow are named onlineMap1 to onlineMap8, so each can be found by its own
// name, unlike the elements of a _range array.
unsigned onlineMap = 0;
unsigned onlineMap1 = 0;
unsigned onlineMap2 = 0;
unsigned onlineMap3 = 0;
unsigned onlineMap4 = 0;
unsigned onlineMap5 = 0;
unsigned onlineMap6 = 0;
unsigned onlineMap7 = 0;
unsigned onlineMap8 = 0;
} // namespace StdCmd

namespace
{
// Every row takes the next command id; unnamed rows extend the range of the named row before them.
const ORVA::ORVACommandNameDef kStdCommandTable[] = {
    {&StdCmd::exitApp, L"exitApp", nullptr},
    {&StdCmd::about, L"about", nullptr},
    {&StdCmd::showHelp1, L"showHelp1", nullptr},
    {&StdCmd::showHelp2, L"showHelp2", nullptr},
    {&StdCmd::showHelp3, L"showHelp3", nullptr},
    {&StdCmd::showHelp4, L"showHelp4", nullptr},
    {&StdCmd::showHelp5, L"showHelp5", nullptr},
    {&StdCmd::showHelp6, L"showHelp6", nullptr},
    {&StdCmd::showHelp7, L"showHelp7", nullptr},
    {&StdCmd::showHelp8, L"showHelp8", nullptr},
    {&StdCmd::showHelp9, L"showHelp9", nullptr},
    {&StdCmd::print, L"print", nullptr},
    {&StdCmd::showLatLonLine, L"showLatLonLine", nullptr},
    {&StdCmd::showCompass, L"showCompass", nullptr},
    {&StdCmd::showScale, L"showScale", nullptr},
    {&StdCmd::showLookAt, L"showLookAt", nullptr},
    {&StdCmd::gripScroll, L"gripScroll", nullptr},
    {&StdCmd::dragScroll, L"dragScroll", nullptr},
    {&StdCmd::viewVehicle, L"viewVehicle", nullptr},
    {&StdCmd::scrollMode, L"scrollMode", nullptr},
    {&StdCmd::showWideMap, L"showWideMap", nullptr},
    {&StdCmd::viewTexture, L"viewTexture", nullptr},
    {&StdCmd::viewTexture_range[0], L"", nullptr},
    {&StdCmd::viewTexture_range[1], L"", nullptr},
    {&StdCmd::viewTexture_range[2], L"", nullptr},
    {&StdCmd::viewTexture_range[3], L"", nullptr},
    {&StdCmd::viewTexture_range[4], L"", nullptr},
    {&StdCmd::viewTexture_range[5], L"", nullptr},
    {&StdCmd::viewTexture_range[6], L"", nullptr},
    {&StdCmd::viewTexture_range[7], L"", nullptr},
    {&StdCmd::viewTexture_range[8], L"", nullptr},
    {&StdCmd::viewTexture_range[9], L"", nullptr},
    {&StdCmd::viewTexture_range[10], L"", nullptr},
    {&StdCmd::viewTexture_range[11], L"", nullptr},
    {&StdCmd::viewTexture_range[12], L"", nullptr},
    {&StdCmd::viewTexture_range[13], L"", nullptr},
    {&StdCmd::viewTexture_range[14], L"", nullptr},
    {&StdCmd::viewVector, L"viewVector", nullptr},
    {&StdCmd::viewVector_range[0], L"", nullptr},
    {&StdCmd::viewVector_range[1], L"", nullptr},
    {&StdCmd::viewVector_range[2], L"", nullptr},
    {&StdCmd::viewVector_range[3], L"", nullptr},
    {&StdCmd::viewVector_range[4], L"", nullptr},
    {&StdCmd::viewVector_range[5], L"", nullptr},
    {&StdCmd::viewVector_range[6], L"", nullptr},
    {&StdCmd::viewVector_range[7], L"", nullptr},
    {&StdCmd::viewVector_range[8], L"", nullptr},
    {&StdCmd::viewVector_range[9], L"", nullptr},
    {&StdCmd::viewVector_range[10], L"", nullptr},
    {&StdCmd::viewVector_range[11], L"", nullptr},
    {&StdCmd::viewVector_range[12], L"", nullptr},
    {&StdCmd::viewVector_range[13], L"", nullptr},
    {&StdCmd::viewVector_range[14], L"", nullptr},
    {&StdCmd::viewDEMnone, L"viewDEMnone", nullptr},
    {&StdCmd::viewDEM0, L"viewDEM0", nullptr},
    {&StdCmd::viewDEM1, L"viewDEM1", nullptr},
    {&StdCmd::viewDEM2, L"viewDEM2", nullptr},
    {&StdCmd::viewDEM3, L"viewDEM3", nullptr},
    {&StdCmd::viewDEM4, L"viewDEM4", nullptr},
    {&StdCmd::viewLandUseNone, L"viewLandUseNone", nullptr},
    {&StdCmd::viewLandUseGLCC, L"viewLandUseGLCC", nullptr},
    {&StdCmd::viewLandUse100, L"viewLandUse100", nullptr},
    {&StdCmd::viewLandUse10, L"viewLandUse10", nullptr},
    {&StdCmd::viewElevationColor, L"viewElevationColor", nullptr},
    {&StdCmd::showBuildings, L"showBuildings", nullptr},
    {&StdCmd::configToolBar, L"configToolBar", nullptr},
    {&StdCmd::refresh, L"refresh", nullptr},
    {&StdCmd::wideMapTexture, L"wideMapTexture", nullptr},
    {&StdCmd::wideMapTexture_range[0], L"", nullptr},
    {&StdCmd::wideMapTexture_range[1], L"", nullptr},
    {&StdCmd::wideMapTexture_range[2], L"", nullptr},
    {&StdCmd::wideMapTexture_range[3], L"", nullptr},
    {&StdCmd::wideMapTexture_range[4], L"", nullptr},
    {&StdCmd::wideMapTexture_range[5], L"", nullptr},
    {&StdCmd::wideMapTexture_range[6], L"", nullptr},
    {&StdCmd::wideMapTexture_range[7], L"", nullptr},
    {&StdCmd::wideMapTexture_range[8], L"", nullptr},
    {&StdCmd::wideMapTexture_range[9], L"", nullptr},
    {&StdCmd::wideMapTexture_range[10], L"", nullptr},
    {&StdCmd::wideMapTexture_range[11], L"", nullptr},
    {&StdCmd::wideMapTexture_range[12], L"", nullptr},
    {&StdCmd::wideMapTexture_range[13], L"", nullptr},
    {&StdCmd::wideMapTexture_range[14], L"", nullptr},
    {&StdCmd::wideMapVector, L"wideMapVector", nullptr},
    {&StdCmd::wideMapVector_range[0], L"", nullptr},
    {&StdCmd::wideMapVector_range[1], L"", nullptr},
    {&StdCmd::wideMapVector_range[2], L"", nullptr},
    {&StdCmd::wideMapVector_range[3], L"", nullptr},
    {&StdCmd::wideMapVector_range[4], L"", nullptr},
    {&StdCmd::wideMapVector_range[5], L"", nullptr},
    {&StdCmd::wideMapVector_range[6], L"", nullptr},
    {&StdCmd::wideMapVector_range[7], L"", nullptr},
    {&StdCmd::wideMapVector_range[8], L"", nullptr},
    {&StdCmd::wideMapVector_range[9], L"", nullptr},
    {&StdCmd::wideMapVector_range[10], L"", nullptr},
    {&StdCmd::wideMapVector_range[11], L"", nullptr},
    {&StdCmd::wideMapVector_range[12], L"", nullptr},
    {&StdCmd::wideMapVector_range[13], L"", nullptr},
    {&StdCmd::wideMapVector_range[14], L"", nullptr},
    {&StdCmd::splitHorizontally, L"splitHorizontally", nullptr},
    {&StdCmd::splitVertically, L"splitVertically", nullptr},
    {&StdCmd::splitQuads, L"splitQuads", nullptr},
    {&StdCmd::cancelSplit, L"cancelSplit", nullptr},
    {&StdCmd::syncPanes, L"syncPanes", nullptr},
    {&StdCmd::syncView, L"syncView", nullptr},
    {&StdCmd::measureDistance, L"measureDistance", nullptr},
    {&StdCmd::measureArea, L"measureArea", nullptr},
    {&StdCmd::config, L"config", nullptr},
    {&StdCmd::crossSection, L"crossSection", nullptr},
    {&StdCmd::latlonJump, L"latlonJump", nullptr},
    {&StdCmd::searchAddress, L"searchAddress", nullptr},
    {&StdCmd::searchRoute, L"searchRoute", nullptr},
    {&StdCmd::searchRouteByLength, L"searchRouteByLength", nullptr},
    {&StdCmd::searchRouteByTime, L"searchRouteByTime", nullptr},
    {&StdCmd::searchRouteUseHighway, L"searchRouteUseHighway", nullptr},
    {&StdCmd::searchRouteUseTollroad, L"searchRouteUseTollroad", nullptr},
    {&StdCmd::searchRouteUseImpassable, L"searchRouteUseImpassable", nullptr},
    {&StdCmd::searchRouteClear, L"searchRouteClear", nullptr},
    {&StdCmd::searchAttribute, L"searchAttribute", nullptr},
    {&StdCmd::undo, L"undo", nullptr},
    {&StdCmd::redo, L"redo", nullptr},
    {&StdCmd::scale, L"scale", L"CORVAScaleCmdItem"},
    {&StdCmd::zScale, L"zScale", L"CORVAZScaleCmdItem"},
    {&StdCmd::surfaceAlpha, L"surfaceAlpha", L"CORVARatioCmdItem"},
    {&StdCmd::globalTime, L"globalTime", L"CORVADateTimeCmdItem"},
    {&StdCmd::setCurrentTime, L"setCurrentTime", nullptr},
    {&StdCmd::ugCliffAlpha, L"ugCliffAlpha", nullptr},
    {&StdCmd::addFavorite, L"addFavorite", nullptr},
    {&StdCmd::editFavorite, L"editFavorite", nullptr},
    {&StdCmd::favoriteItem, L"favoriteItem", nullptr},
    {&StdCmd::favoriteItem1, L"favoriteItem1", nullptr},
    {&StdCmd::favoriteItem2, L"favoriteItem2", nullptr},
    {&StdCmd::favoriteItem3, L"favoriteItem3", nullptr},
    {&StdCmd::favoriteItem4, L"favoriteItem4", nullptr},
    {&StdCmd::favoriteItem5, L"favoriteItem5", nullptr},
    {&StdCmd::favoriteItem6, L"favoriteItem6", nullptr},
    {&StdCmd::favoriteItem7, L"favoriteItem7", nullptr},
    {&StdCmd::favoriteItem8, L"favoriteItem8", nullptr},
    {&StdCmd::favoriteItem9, L"favoriteItem9", nullptr},
    {&StdCmd::favoriteItem10, L"favoriteItem10", nullptr},
    {&StdCmd::favoriteItem11, L"favoriteItem11", nullptr},
    {&StdCmd::favoriteItem12, L"favoriteItem12", nullptr},
    {&StdCmd::favoriteItem13, L"favoriteItem13", nullptr},
    {&StdCmd::favoriteItem14, L"favoriteItem14", nullptr},
    {&StdCmd::favoriteItem15, L"favoriteItem15", nullptr},
    {&StdCmd::favoriteItem16, L"favoriteItem16", nullptr},
    {&StdCmd::kmlLoad, L"kmlLoad", nullptr},
    {&StdCmd::kmlNew, L"kmlNew", nullptr},
    {&StdCmd::kmlSave, L"kmlSave", nullptr},
    {&StdCmd::kmlSaveAs, L"kmlSaveAs", nullptr},
    {&StdCmd::kmlDeleteAll, L"kmlDeleteAll", nullptr},
    {&StdCmd::kmlDelete, L"kmlDelete", nullptr},
    {&StdCmd::kmlShowAttribute, L"kmlShowAttribute", nullptr},
    {&StdCmd::kmlEditAttribute, L"kmlEditAttribute", nullptr},
    {&StdCmd::kmlNewFolder, L"kmlNewFolder", nullptr},
    {&StdCmd::kmlAddMark, L"kmlAddMark", nullptr},
    {&StdCmd::kmlImportMark, L"kmlImportMark", nullptr},
    {&StdCmd::kmlMoveMark, L"kmlMoveMark", nullptr},
    {&StdCmd::shpLoad, L"shpLoad", nullptr},
    {&StdCmd::shpDeleteAll, L"shpDeleteAll", nullptr},
    {&StdCmd::shpDelete, L"shpDelete", nullptr},
    {&StdCmd::shpCoordinateSystem, L"shpCoordinateSystem", nullptr},
    {&StdCmd::lpDataLoad, L"lpDataLoad", nullptr},
    {&StdCmd::lpDataDeleteAll, L"lpDataDeleteAll", nullptr},
    {&StdCmd::lpDataDelete, L"lpDataDelete", nullptr},
    {&StdCmd::effectSetting, L"effectSetting", nullptr},
    {&StdCmd::effectTransportGoto, L"effectTransportGoto", nullptr},
    {&StdCmd::effectTransportRide1, L"effectTransportRide1", nullptr},
    {&StdCmd::effectTransportRide1_range[0], L"", nullptr},
    {&StdCmd::effectTransportRide1_range[1], L"", nullptr},
    {&StdCmd::effectTransportRide1_range[2], L"", nullptr},
    {&StdCmd::effectTransportRide1_range[3], L"", nullptr},
    {&StdCmd::movieOutput, L"movieOutput", nullptr},
    {&StdCmd::lightingMode, L"lightingMode", nullptr},
    {&StdCmd::lightingUnuse, L"lighting.unuse", nullptr},
    {&StdCmd::lightingEye, L"lighting.eye", nullptr},
    {&StdCmd::lightingSun, L"lighting.sun", nullptr},
    {&StdCmd::lightingPosition, L"lighting.position", nullptr},
    {&StdCmd::onlineMap, L"onlineMap", nullptr},
    {&StdCmd::onlineMap1, L"onlineMap1", nullptr},
    {&StdCmd::onlineMap2, L"onlineMap2", nullptr},
    {&StdCmd::onlineMap3, L"onlineMap3", nullptr},
    {&StdCmd::onlineMap4, L"onlineMap4", nullptr},
    {&StdCmd::onlineMap5, L"onlineMap5", nullptr},
    {&StdCmd::onlineMap6, L"onlineMap6", nullptr},
    {&StdCmd::onlineMap7, L"onlineMap7", nullptr},
    {&StdCmd::onlineMap8, L"onlineMap8", nullptr},
    {nullptr, nullptr, nullptr}};
} // namespace

// Returns a pointer without a count. A reader must stop at the closing row, whose three members
// are null; the unnamed rows have an empty name but a valid address, so an empty name doesn't mark
// the end.
const ORVA::ORVACommandNameDef *CStdModule::command_table() noexcept
{
    // The array has static storage, so the pointer stays valid after the call and the caller has
    // nothing to free.
    return kStdCommandTable;
}
