// A framework source that includes a header of the shell.
#include <orva/ui/app.h>
