#pragma once
// Posture of a car from four corner points: points 0 and 1 are the front pair, 2 and 3 the rear
// pair; 0 and 2 lie on one side, 1 and 3 on the other.
#include "main/debug/testdrive/stGeometry.h"

// Writes axes[0] (side axis) and axes[2] (forward axis) and the corners' mean height; axes[1] is
// left as it is.
void CalcPosture(const stVector3* points, stVector3* axes, float* height);
void CalcPosture(const stVector3* p0, const stVector3* p1, const stVector3* p2, const stVector3* p3,
                 stVector3* axes, float* height);
// The same into a matrix: identity, side axis in row 0, forward axis in row 2, translation (the
// matrix's own x and z, the mean height). The up row stays the identity's.
void CalcPosture(const stVector3* p0, const stVector3* p1, const stVector3* p2, const stVector3* p3,
                 stMatrix* m);

// 1 when the circle touches the segment (an end inside, or the centre's projection strictly
// inside the segment), else 0.
int ChkCicAndLine(float cx, float cy, float r, float x1, float y1, float x2, float y2);
