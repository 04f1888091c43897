#pragma once
// Small hand-made areas: a straight, a 200 m circle, a fork and a loop.
#include "main/race/course/SAreaData.h"

#include <cmath>
#include <vector>

namespace fixture {

// Heading h: travel (cos h, sin h) in (z, x); lateral to the right (sin h, -cos h).
inline Vorq::SSectionData Rec(float az, double z, double x, double h, float y = 0.0f, float slope = 0.0f) {
    return {az, float(z), float(x), float(std::sin(h)), float(-std::cos(h)), -6000.0f, 6000.0f,
            y,  slope,    0.0f};
}

struct Tables {
    std::vector<Vorq::SSectionData> sec;
    std::vector<Vorq::SBankCell> bankL{{0, 0, 0, 0}}, bankR{{0, 0, 0, 0}};
    std::vector<Vorq::SZebraCell> zebraL, zebraR;
    std::vector<float> gap;
    std::vector<Vorq::SAZZone> ngL, ngR, nlc, notice, watch;
    std::vector<Vorq::SSpeedCell> speed;
    std::vector<Vorq::SLaneData> lane;
    std::vector<SOtherSeed> other;
    std::vector<SSignCell> sign;
    std::vector<SOnComerZone> oncomer;
    std::vector<SPillerCell> piller{{nullptr, 0, 0, 0}};
};

// Closes every table with its end record and fills the area's pointers.
inline void Bind(Vorq::SAreaData& a, Tables& t) {
    const float L = t.sec.back().fAZ;
    const int n = int(t.sec.size()) - 1;
    t.bankL.push_back({n, 0, 0, 0});
    t.bankR.push_back({n, 0, 0, 0});
    t.zebraL.push_back({L, 0, 0, 1});
    t.zebraR.push_back({L, 0, 0, 1});
    t.gap.push_back(L);
    for (auto* z : {&t.ngL, &t.ngR, &t.nlc, &t.notice, &t.watch})
        z->push_back({L, L, 0});
    if (t.speed.empty())
        t.speed.push_back({0, 0, {20000, 20000, 20000, 20000, 20000, 20000}});
    t.speed.push_back({L, 0, {30000, 30000, 30000, 30000, 30000, 30000}});
    if (t.lane.empty())
        t.lane.push_back({0, 0, 1, 0, {-2700, 2700, 2700, 2700}});
    t.lane.push_back({L, 0, 1, 0, {-2700, 2700, 2700, 2700}});
    t.other.push_back({L, 0, 0, 0});
    t.sign.push_back({L, L, 0, EJctState(0)});
    if (t.oncomer.empty())
        t.oncomer.push_back({-0.001f, 0, 0});
    t.oncomer.push_back({L, 0, 0});
    a = {};
    a.pName = "Fixture";
    a.fLength = L;
    a.pSection = t.sec.data();
    a.nSection = n;
    a.pBankLeft = t.bankL.data();
    a.pBankRight = t.bankR.data();
    a.pZebraLeft = t.zebraL.data();
    a.pZebraRight = t.zebraR.data();
    a.pGap = t.gap.data();
    a.pNonGuardLeft = t.ngL.data();
    a.pNonGuardRight = t.ngR.data();
    a.pSpeed = t.speed.data();
    a.pLane = t.lane.data();
    a.pOther = t.other.data();
    a.pNonLaneChange = t.nlc.data();
    a.pSign = t.sign.data();
    a.pNotice = t.notice.data();
    a.pWatch = t.watch.data();
    a.pOnComer = t.oncomer.data();
    a.pPiller = t.piller.data();
    a.InitAux();
}

// Straight toward +Z (heading 0), n intervals of step mm.
inline std::vector<Vorq::SSectionData> Straight(int n, float step, double z0 = 0, double x0 = 0,
                                                double h = 0) {
    std::vector<Vorq::SSectionData> v;
    for (int i = 0; i <= n; ++i)
        v.push_back(Rec(step * i, z0 + std::cos(h) * step * i, x0 + std::sin(h) * step * i, h));
    return v;
}

// Circle of radius r (mm), turning left (+1) or right (-1), n intervals of chord c.
inline std::vector<Vorq::SSectionData> Circle(int n, double r, int dir, double arc) {
    std::vector<Vorq::SSectionData> v;
    const double dth = arc / n;
    const double chord = 2 * r * std::sin(dth / 2);
    for (int i = 0; i <= n; ++i) {
        const double h = dir * dth * i;
        // centre of the circle lies to the left (dir>0) of the start heading 0
        const double z = r * std::sin(dth * i);
        const double x = dir * r * (1 - std::cos(dth * i));
        v.push_back(Rec(float(chord * i), z, x, h));
    }
    return v;
}

} // namespace fixture
