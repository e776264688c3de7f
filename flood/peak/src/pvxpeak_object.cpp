// The application object of pvxpeak, built while the program starts; the entry drives it.
#include <pvx/pvxpeak_app.h>

namespace
{
CPvxpeakApp g_pvxpeakApp;
} // namespace
