// The engine-side simulation of one river-like condition, kept by the simulation context in
// registration order; every river-wide step of the run walks that list in order.
#pragma once

class CPvxBaseSimRiver
{
public:
    virtual ~CPvxBaseSimRiver() = default;
};
