// The application object of pvxsolve, built while the program starts; the entry drives it.
#include <pvx/pvxsolve_app.h>

namespace
{
CPvxsolveApp g_pvxsolveApp;
} // namespace
