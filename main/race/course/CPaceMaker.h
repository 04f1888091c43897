#pragma once

namespace Vorq {

// Weights of the six reference speeds of the speed cells; they sum to 1.
class CPaceMaker {
public:
    void Init(int power, int handling);
    void Init(float level, float balance);
    void PrintParameter() const;
    // the weighted speed of one cell's six reference speeds (norm ... 22pow)
    float Blend(const float speed[6]) const {
        return fRateNorm * speed[0] + fRate10Handle * speed[1] + fRate10Pow * speed[2] +
               fRate600ps * speed[3] + fRate22Handle * speed[4] + fRate22Pow * speed[5];
    }

    float fRate22Pow = 0;
    float fRate22Handle = 0;
    float fRate600ps = 0;
    float fRate10Pow = 0;
    float fRate10Handle = 0;
    float fRateNorm = 0;
};

} // namespace Vorq
