// The members of the kernel's reference count and holder that the library exports for its own
// classes, so that every deliverable holding them links against one copy.
#include <orva/scene/glfont.h>

namespace ORVA
{
template class reference_counter_impl<glfont_impl>;
template class intrusive_ptr<glfont_impl>;
} // namespace ORVA
