// The standard controls' classes and the making of their models (inside the user-interface core).
#pragma once

#include <platform/ui/control_model.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::ui
{
std::vector<window_class> standard_control_classes();
// The model of a window of this class, null for a class without one.
std::unique_ptr<control_model> make_control_model(const std::wstring &class_name, HWND window);
} // namespace platform::ui
