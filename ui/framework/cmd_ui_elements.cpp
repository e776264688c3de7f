// How a command-update record passes its state on to the element it stands for.
#include <orva/ui/cmd_target.h>

namespace ORVA
{
void CCmdUI::apply_enable(bool) {}
void CCmdUI::apply_check(int) {}
void CCmdUI::apply_text(const CStringW &) {}
} // namespace ORVA
