// The view library's own name, so the library has a member before its classes land.
#include <orva/ui/view_module.h>

namespace ORVA
{
const wchar_t *ViewModuleName() noexcept { return L"orvaview"; }
} // namespace ORVA
