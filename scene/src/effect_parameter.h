// The effect parameter object: a reference-counted table of named real values. The water effect
// registers its tunable values in it and reads them back every frame; the settings pages change
// them by name. Used on the view's window thread only; no lock.
#pragma once

#include <orva/geodata/intrusive_ptr.h>
#include <orva/string_type.h>

#include <map>

namespace ORVA
{
class gleffect_parameter : public reference_counter_impl<gleffect_parameter>
{
public:
    gleffect_parameter() noexcept = default;
    virtual ~gleffect_parameter();                         // 0
    virtual double get(const char *name) = 0;              // 1
    virtual void set(const char *name, double value) = 0;  // 2
};

class gleffect_parameter_impl : public gleffect_parameter
{
public:
    // The stored value; 0.0 for a name not in the table.
    double get(const char *name) override;
    // Inserts the name when it is absent, then stores the value.
    void set(const char *name, double value) override;

    std::map<CStringA, double> values;
};
} // namespace ORVA
