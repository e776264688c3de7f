// The application object of pvxexport, built while the program starts; the entry drives it.
#include <pvx/pvxexport_app.h>

namespace
{
CPvxexportApp g_pvxexportApp;
} // namespace
