// A dialogs source that includes a header of controls, which dialogs does not name.
#include <orva/ui/knob.h>
