#pragma once

// Tuning curves of the simulation. Most map x onto a shape that is 0 at x0 and 1 at x1;
// note that x1 comes before x0 in the argument list (UnivWedge alone takes the start first).
namespace Vorq {

float Wedge(float x, float x1, float x0);
float Parabolic(float x, float x1, float x0);
float ParabolicCut(float x, float x1, float x0);
float Quadlic(float x, float k, float x1, float x0);
float QuadlicCut(float x, float k, float x1, float x0);
float AreaCos(float x, float x1, float x0);
float AreaSin(float x, float x1, float x0);
float SoleSmooth(float x, float xk, float x1, float x0);
float SoleSmoothSym(float x, float xk, float x1, float x0);
float Smooth(float x, float xa, float xb, float x1, float x0);
float UnivWedge(float x, float x0, float x1, float y0, float y1);
float LimiterSmoothReguler(float x, float k);
float LimiterSmooth(float x, float k, float L);
// Band-limited wobble with period 1 in x.
float GetInvFreq(float x);

} // namespace Vorq
