// The application object of pvxjournal, built while the program starts; the entry drives it.
#include <pvx/pvxjournal_app.h>

namespace
{
CPvxjournalApp g_pvxjournalApp;
} // namespace
