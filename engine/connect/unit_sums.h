// The running sums of connector units that keep their own step length: at every exchange each
// unit adds its rate times the step length, and the step length is handed to the units only when
// the interval between exchanges changes.
#pragma once

template <class Units>
void AccumulateUnitSums(Units &units, double t, double &lastExchange, double &lastStepLength)
{
    const double dt = t - lastExchange;
    lastExchange = t;
    if (dt != lastStepLength)
    {
        for (auto &unit : units)
            unit->stepLength = dt;
        lastStepLength = dt;
    }
    for (auto &unit : units)
        unit->sumQa += static_cast<double>(unit->rate) * unit->stepLength;
}
