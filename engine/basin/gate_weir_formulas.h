// Discharge per unit width over a crest between two water bodies A and B: an overflow weir and a
// gate (sluice) whose lower edge stands above the crest. Both are pure functions in 32-bit floats.
//
// Result: the signed discharge per unit width v x d (m2/s), positive from A to B. The velocity v
// (m/s, signed like the result), the flow depth d (m) and the regime code go to the out-parameters;
// every regime that carries no flow returns 0 with v = d = regime = 0. Wet flags are bytes tested
// != 0. Callers multiply the result by their width and discharge multiplier.
#pragma once

#include <cstdint>

// Fixed coefficients of the gate formula: C1 is the free-weir coefficient; C2, C3 and C4 are
// 0.75, 0.51 and 0.79 times sqrt(2 x 9.8) for the submerged orifice, the free orifice and the
// submerged weir.
inline constexpr float kSluiceC1 = 1.55f;
inline constexpr float kSluiceC2 = 3.3203917f;
inline constexpr float kSluiceC3 = 2.2578661f;
inline constexpr float kSluiceC4 = 3.4974792f;

// Default weir coefficients: free overflow and submerged overflow.
inline constexpr float kWeirFreeCoef = 1.55f;
inline constexpr float kWeirSubmergedCoef = 4.03f;

// Weir regimes: 0 no flow, 1 free overflow (d = h1), 2 submerged (d = h2, submerged when
// 1.5 x h2 >= h1). h1 is the upper level over the crest z; h2 the lower level over z, or 0 when the
// lower side is dry.
float CalcWeirDischarge(float z, float levelA, float levelB, uint8_t wetA, uint8_t wetB, float cf, float cs,
                        float *v, float *d, int *regime);

// Gate regimes, tested in this order: 2 submerged orifice (h2 >= opening), 3 free orifice
// (h1 >= 1.5 x opening), 4 submerged weir (h1 < 1.5 x h2), 5 free weir with the lower side above
// the crest (h2 > 0), 1 free weir. g is the level of the gate's lower edge; g <= z means shut.
float CalcSluiceDischarge(float z, float g, float levelA, float levelB, uint8_t wetA, uint8_t wetB, float *v,
                          float *d, int *regime);
