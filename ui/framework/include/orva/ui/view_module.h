// The view library (orvaview).
#pragma once

namespace ORVA
{
const wchar_t *ViewModuleName() noexcept;
} // namespace ORVA
