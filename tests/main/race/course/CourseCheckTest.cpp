// Checks the generated course against the figures it must keep and the properties a
// driveable road network needs.
#include "main/race/course/CourseAreas.h"
#include "main/race/course/StageData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Vorq;

namespace {

std::vector<std::vector<std::string>> ReadData(const char* name) {
    std::ifstream in(std::string(ZZ_SOURCE_DIR) + "/tools/coursegen/data/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ss(line);
        std::vector<std::string> row;
        std::string w;
        while (ss >> w)
            row.push_back(w);
        rows.push_back(row);
    }
    return rows;
}

float F(const std::string& s) {
    return std::stof(s);
}

SAreaData* Area(const std::string& name) {
    if (name == "Test")
        return &Area_Test;
    const EAreaId id = AreaName_To_AreaId(name.c_str());
    return id == EAreaId_NONE ? nullptr : pAreaAry[id];
}

std::vector<SAreaData*> RealAreas() {
    std::vector<SAreaData*> v;
    for (int i = 1; i <= 61; ++i)
        v.push_back(pAreaAry[i]);
    return v;
}

std::vector<SAreaData*> AllAreas() {
    auto v = RealAreas();
    v.push_back(&Area_Test);
    return v;
}

float Heading(const SSectionData& r) {
    return std::atan2(r.fSideZ, -r.fSideX);
}

float AngleDiff(float a, float b) {
    float d = a - b;
    while (d > 3.14159265f)
        d -= 6.2831853f;
    while (d < -3.14159265f)
        d += 6.2831853f;
    return d;
}

class CourseCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Init_AllArea();
        Area_Test.InitAux();
    }
};

} // namespace

TEST_F(CourseCheck, HeadersEqualTheGivenNetwork) {
    const auto rows = ReadData("areas.txt");
    ASSERT_EQ(rows.size(), 62u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r[1]);
        const SAreaData* a = Area(r[1]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->eAreaId, std::stoi(r[0]));
        EXPECT_STREQ(a->pName, r[1].c_str());
        EXPECT_STREQ(gEAreaIdName[a->eAreaId], r[1].c_str());
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(a->pPrev[k], r[2 + k] == "-" ? nullptr : Area(r[2 + k]));
            EXPECT_EQ(a->pNext[k], r[4 + k] == "-" ? nullptr : Area(r[4 + k]));
        }
        EXPECT_STREQ(sJctBlockNameAry[a->eBlockEntrance], r[6] == "-" ? "NONE" : r[6].c_str());
        EXPECT_STREQ(sJctBlockNameAry[a->eBlockExit], r[7] == "-" ? "NONE" : r[7].c_str());
        EXPECT_EQ(a->fLength, F(r[8]));
        EXPECT_EQ(a->nSection, std::stoi(r[9]));
        EXPECT_EQ(a->fDecideAZ, F(r[10]));
        EXPECT_EQ(a->fDecidePrepAZ, F(r[11]));
        EXPECT_EQ(a->fDecideRate, 0.0f);
        EXPECT_EQ(a->pSection[a->nSection].fAZ, a->fLength);
        EXPECT_EQ(a->pSection[0].fAZ, 0.0f);
        EXPECT_EQ(Loop_TkC1_In[0], &Area_TkC1_In);
        EXPECT_EQ(Loop_TkC1_In[1], nullptr);
    }
    EXPECT_EQ(pAreaAry[0], nullptr);
    EXPECT_EQ(pAreaAry[62], nullptr);
    EXPECT_STREQ(gEAreaIdName[0], "NONE");
    EXPECT_STREQ(gEAreaIdName[62], "Test");
    EXPECT_EQ(EJctBlockId_TERMINAL, 69);
}

TEST_F(CourseCheck, CourseSizeAndTableTotals) {
    std::map<std::string, std::string> tot;
    for (const auto& r : ReadData("totals.txt"))
        tot[r[0]] = r[1];
    int areas = 0, intervals = 0;
    double length = 0;
    std::map<std::string, int> n;
    for (const SAreaData* a : RealAreas()) {
        ++areas;
        intervals += a->nSection;
        length += a->fLength;
        n["BankLeft"] += a->nBankLeft;
        n["BankRight"] += a->nBankRight;
        n["ZebraLeft"] += a->nZebraLeft;
        n["ZebraRight"] += a->nZebraRight;
        n["Gap"] += a->nGap;
        n["NonGuardLeft"] += a->nNonGuardLeft;
        n["NonGuardRight"] += a->nNonGuardRight;
        n["Speed"] += a->nSpeed;
        n["Lane"] += a->nLane;
        n["Other"] += a->nOther;
        n["NonLaneChange"] += a->nNonLaneChange;
        n["Sign"] += a->nSign;
        n["Notice"] += a->nNotice;
        n["Watch"] += a->nWatch;
        n["OnComer"] += a->nOnComer;
        for (const SPillerCell* p = a->pPiller; p->pPoly != nullptr; ++p)
            ++n["Piller"];
        EXPECT_GE(a->nSpeed, 1) << a->pName;
        EXPECT_GE(a->nLane, 1) << a->pName;
        EXPECT_EQ(a->pOnComer[0].fAZ, -0.001f) << a->pName;
    }
    EXPECT_EQ(areas, std::stoi(tot["areas"]));
    EXPECT_EQ(intervals, std::stoi(tot["intervals"]));
    EXPECT_NEAR(length / 1e6, std::stod(tot["length_km"]), 0.005);
    for (const auto& [key, count] : n)
        EXPECT_EQ(count, std::stoi(tot[key])) << key;
    EXPECT_EQ(n.size(), 16u);
}

TEST_F(CourseCheck, TellingRowsAreKeptBitForBit) {
    for (const auto& r : ReadData("telling_rows.txt")) {
        SCOPED_TRACE(r[0] + " " + r[1] + " " + r[2]);
        const SAreaData* a = Area(r[0] == "bankrun" ? r[2] : r[1]);
        ASSERT_NE(a, nullptr);
        if (r[0] == "section") {
            const float* rec = &a->pSection[std::stoi(r[2])].fAZ;
            for (int k = 0; k < 10; ++k)
                EXPECT_EQ(rec[k], F(r[3 + k])) << "field " << k;
        } else if (r[0] == "speed") {
            const SSpeedCell* c = nullptr;
            for (int i = 0; i < a->nSpeed; ++i)
                if (a->pSpeed[i].fAZ == F(r[2]))
                    c = &a->pSpeed[i];
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->fX, F(r[3]));
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(c->fSpeed[k], F(r[4 + k]));
        } else if (r[0] == "lane") {
            const SLaneData* c = nullptr;
            for (int i = 0; i < a->nLane; ++i)
                if (a->pLane[i].fAZ == F(r[2]))
                    c = &a->pLane[i];
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->nLaneMin, std::stoi(r[3]));
            EXPECT_EQ(c->nLaneMax, std::stoi(r[4]));
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(c->fLanePX[k], F(r[5 + k]));
        } else if (r[0] == "bankrun") {
            const SBankCell* cells = r[1] == "Left" ? a->pBankLeft : a->pBankRight;
            EXPECT_EQ(cells[0].nSection, 0);
            EXPECT_EQ(cells[0].nSurface, 0);
            // the given run is the table's whole content: its cells start at the run
            EXPECT_EQ(cells[1].nSection, std::stoi(r[3]));
            EXPECT_EQ(&cells[1 + (std::stoi(r[5]) - std::stoi(r[3]))],
                      &cells[(r[1] == "Left" ? a->nBankLeft : a->nBankRight) - 1]);
            int first = -1;
            for (int i = 0; cells[i].nSection < a->nSection; ++i)
                if (cells[i].nSection == std::stoi(r[3]))
                    first = i;
            ASSERT_GE(first, 0);
            EXPECT_EQ(cells[first].fWidth, 0.0f);
            EXPECT_EQ(cells[first].fSlope, F(r[4]));
            EXPECT_NE(cells[first].nSurface, 0);
            const int end = std::stoi(r[5]);
            float widest = 0;
            for (int i = first; cells[i].nSection < end; ++i) {
                EXPECT_EQ(cells[i].nSection, std::stoi(r[3]) + (i - first));
                widest = std::min(widest, cells[i].fWidth);
            }
            EXPECT_EQ(widest, F(r[6]));
            const SBankCell& last = cells[first + (end - std::stoi(r[3]))];
            EXPECT_EQ(last.nSection, end);
            EXPECT_EQ(last.nSurface, 0);
            EXPECT_NEAR(cells[first + (end - std::stoi(r[3])) - 1].fSlope, F(r[7]), 1e-6);
        } else {
            const SAZZone* zones = r[0] == "notice"  ? a->pNotice
                                   : r[0] == "watch" ? a->pWatch
                                                     : a->pNonLaneChange;
            const int count = r[0] == "notice" ? a->nNotice : r[0] == "watch" ? a->nWatch : a->nNonLaneChange;
            const float to = r[3] == "length" ? a->fLength : F(r[3]);
            bool found = false;
            for (int i = 0; i < count; ++i)
                found |=
                    zones[i].fFrom == F(r[2]) && zones[i].fTo == to && zones[i].nValue == std::stoi(r[4]);
            EXPECT_TRUE(found);
        }
    }
    // TkC1_In has one lane pair all through
    EXPECT_EQ(Area_TkC1_In.nLane, 1);
}

TEST_F(CourseCheck, RecordsStayInTheirRanges) {
    for (const SAreaData* a : AllAreas()) {
        SCOPED_TRACE(a->pName);
        double sum = 0;
        for (int i = 0; i < a->nSection; ++i) {
            const SSectionData& r = a->pSection[i];
            const SSectionData& n = a->pSection[i + 1];
            const float d = n.fAZ - r.fAZ;
            sum += d;
            ASSERT_GE(d, 1900.0f) << i;
            ASSERT_LE(d, 16400.0f) << i;
            const float chord = std::hypot(n.fPosZ - r.fPosZ, n.fPosX - r.fPosX);
            ASSERT_NEAR(chord, d, 2.0f) << i;
            ASSERT_LE(std::fabs(r.fSideY), 0.231f);
            ASSERT_NEAR(std::hypot(r.fSideZ, r.fSideX), 1.0f, 1e-3f);
            ASSERT_LT(r.fLeft, -2000.0f);
            ASSERT_GT(r.fRight, 2000.0f);
            ASSERT_EQ(r.fReserved, 0.0f);
        }
        EXPECT_NEAR(sum, a->fLength, 1.0);
    }
}

// The window's relocation needs neighbouring section lines that do not meet within the
// road and the guide points twice the road width to the right.
TEST_F(CourseCheck, SectionLinesNeverCrossWithinRoadAndGuide) {
    for (const SAreaData* a : AllAreas()) {
        SCOPED_TRACE(a->pName);
        for (int i = 0; i < a->nSection; ++i) {
            const SSectionData& r = a->pSection[i];
            const SSectionData& n = a->pSection[i + 1];
            const double det = double(r.fSideZ) * n.fSideX - double(r.fSideX) * n.fSideZ;
            if (std::fabs(det) < 1e-12)
                continue;
            const double dz = double(n.fPosZ) - r.fPosZ, dx = double(n.fPosX) - r.fPosX;
            // P_r + u S_r = P_n + v S_n
            const double u = (dz * n.fSideX - dx * n.fSideZ) / det;
            const double w = std::max(r.fRight - r.fLeft, n.fRight - n.fLeft);
            ASSERT_FALSE(u > r.fLeft && u < 2.0 * w) << "interval " << i << " lines meet at " << u;
        }
    }
}

TEST_F(CourseCheck, EveryLinkIsContinuous) {
    for (const SAreaData* a : AllAreas()) {
        for (const SAreaData* b : a->pNext) {
            if (b == nullptr)
                continue;
            SCOPED_TRACE(std::string(a->pName) + " -> " + b->pName);
            const SSectionData& e = a->pSection[a->nSection];
            const SSectionData& s = b->pSection[0];
            EXPECT_LT(std::hypot(double(e.fPosZ) - s.fPosZ, double(e.fPosX) - s.fPosX), 1.0);
            EXPECT_LT(std::fabs(e.fY - s.fY), 1.0f);
            EXPECT_LT(std::fabs(AngleDiff(Heading(e), Heading(s))), 0.2f * 3.14159265f / 180.0f);
            bool back = false;
            for (const SAreaData* p : b->pPrev)
                back |= p == a;
            // OsChuo2 is linked one way only in the given network: no area leads into it
            EXPECT_TRUE(back || a == &Area_OsChuo2);
        }
    }
}

TEST_F(CourseCheck, ForksLeaveWithTheNodeHeadingLeftBranchLeft) {
    int forks = 0;
    for (const SAreaData* a : RealAreas()) {
        if (a->pNext[1] == nullptr)
            continue;
        ++forks;
        SCOPED_TRACE(a->pName);
        const SSectionData& node = a->pSection[a->nSection];
        // lateral offset of each branch 60 m on, from the node's section line
        float side[2];
        for (int k = 0; k < 2; ++k) {
            const SAreaData* b = a->pNext[k];
            const int i = b->SearchSectionCur(60000.0f);
            const SSectionData& r = b->pSection[i];
            side[k] = (r.fPosZ - node.fPosZ) * node.fSideZ + (r.fPosX - node.fPosX) * node.fSideX;
        }
        EXPECT_LT(side[0], side[1]);
    }
    EXPECT_GE(forks, 16);
}

TEST_F(CourseCheck, TablesAreSortedAndTerminated) {
    for (const SAreaData* a : AllAreas()) {
        SCOPED_TRACE(a->pName);
        const float L = a->fLength;
        auto sortedZones = [&](const SAZZone* z, int n, bool disjoint) {
            for (int i = 0; i < n; ++i) {
                EXPECT_LT(z[i].fFrom, z[i].fTo);
                if (i > 0) {
                    EXPECT_LE(disjoint ? z[i - 1].fTo : z[i - 1].fFrom, z[i].fFrom);
                }
            }
            EXPECT_GE(z[n].fFrom, L);
        };
        sortedZones(a->pNonGuardLeft, a->nNonGuardLeft, true);
        sortedZones(a->pNonGuardRight, a->nNonGuardRight, true);
        sortedZones(a->pNonLaneChange, a->nNonLaneChange, true);
        sortedZones(a->pNotice, a->nNotice, true);
        sortedZones(a->pWatch, a->nWatch, true);
        for (const auto* cells : {a->pBankLeft, a->pBankRight}) {
            int i = 0;
            for (; cells[i].nSection < a->nSection; ++i) {
                if (i > 0) {
                    EXPECT_LT(cells[i - 1].nSection, cells[i].nSection);
                }
            }
            EXPECT_EQ(cells[i].nSection, a->nSection);
            if (i > 0) {
                EXPECT_EQ(cells[0].nSection, 0);
                EXPECT_EQ(cells[0].nSurface, 0);
                EXPECT_EQ(cells[i - 1].nSurface, 0);
                EXPECT_LT(cells[i - 1].nSection, a->nSection - 1); // no bank in the last interval
            }
        }
        for (const auto* z : {a->pZebraLeft, a->pZebraRight}) {
            const int n = z == a->pZebraLeft ? a->nZebraLeft : a->nZebraRight;
            for (int i = 1; i < n; ++i)
                EXPECT_LT(z[i - 1].fAZ, z[i].fAZ);
            EXPECT_GE(z[n].fAZ, L);
        }
        for (int i = 1; i < a->nGap; ++i)
            EXPECT_LT(a->pGap[i - 1], a->pGap[i]);
        EXPECT_EQ(a->pGap[a->nGap], L);
        for (int i = 1; i <= a->nSpeed; ++i)
            EXPECT_LT(a->pSpeed[i - 1].fAZ, a->pSpeed[i].fAZ);
        EXPECT_GE(a->pSpeed[a->nSpeed].fAZ, L);
        for (int i = 1; i <= a->nLane; ++i)
            EXPECT_LT(a->pLane[i - 1].fAZ, a->pLane[i].fAZ);
        EXPECT_GE(a->pLane[a->nLane].fAZ, L);
        for (int i = 1; i < a->nOther; ++i)
            EXPECT_LT(a->pOther[i - 1].fAZ, a->pOther[i].fAZ);
        EXPECT_GE(a->pOther[a->nOther].fAZ, L);
        for (int i = 1; i < a->nSign; ++i)
            EXPECT_LE(a->pSign[i - 1].fFrom, a->pSign[i].fFrom);
        EXPECT_EQ(a->pSign[a->nSign].nSign, 0);
        EXPECT_EQ(a->pSign[a->nSign].fFrom, L);
        for (int i = 1; i <= a->nOnComer; ++i)
            EXPECT_LT(a->pOnComer[i - 1].fAZ, a->pOnComer[i].fAZ);
        EXPECT_GE(a->pOnComer[a->nOnComer].fAZ, L);
    }
}

TEST_F(CourseCheck, TablesArePlausibleForDriving) {
    for (const SAreaData* a : RealAreas()) {
        SCOPED_TRACE(a->pName);
        // usable lanes lie on the road, their edges follow the layout
        for (int i = 0; i <= a->nSection; ++i) {
            const SSectionData& r = a->pSection[i];
            const SLaneData l = a->GetLaneData(r.fAZ);
            ASSERT_LE(l.nLaneMin, l.nLaneMax);
            for (int k = l.nLaneMin; k <= l.nLaneMax; ++k) {
                ASSERT_GT(l.fLanePX[k], r.fLeft + 1200.0f) << "record " << i;
                ASSERT_LT(l.fLanePX[k], r.fRight - 1200.0f) << "record " << i;
            }
        }
        // reference speeds no faster than the bend allows
        for (int i = 0; i < a->nSpeed; ++i) {
            const SSpeedCell& c = a->pSpeed[i];
            const float k = a->GetInvRadiusApprox(c.fAZ);
            const bool given = std::strcmp(a->pName, "OsNanba") == 0 && (c.fAZ == 0.0f || c.fAZ == 280000.0f);
            for (float v : c.fSpeed) {
                EXPECT_GT(v, 8000.0f);
                EXPECT_LT(v, 100000.0f);
                if (k > 0 && !given) {
                    EXPECT_LE(v * v * k, 1.6f * 9800.0f) << "cell " << i;
                }
            }
        }
        // joints about every 100 m
        EXPECT_NEAR(a->nGap, a->fLength / 100000.0f, 2.0f);
        // traffic seeds and signs in their value ranges
        for (int i = 0; i < a->nOther; ++i) {
            EXPECT_GE(a->pOther[i].nSeed, 0);
            EXPECT_LE(a->pOther[i].nSeed, 3);
            EXPECT_GE(a->pOther[i].nCode, 38);
            EXPECT_LE(a->pOther[i].nCode, 41);
        }
        for (int i = 0; i < a->nSign; ++i) {
            EXPECT_GE(a->pSign[i].nSign, 1);
            EXPECT_LE(a->pSign[i].nSign, 14);
        }
    }
}

TEST_F(CourseCheck, OncomingZonesNameTheOppositeCarriageway) {
    int zones = 0;
    for (const SAreaData* a : RealAreas()) {
        for (int i = 0; i < a->nOnComer; ++i) {
            const SOnComerZone& z = a->pOnComer[i];
            if (z.nCode == 0)
                continue;
            ++zones;
            SCOPED_TRACE(a->pName);
            ASSERT_GE(z.nCode, EStage_Dev_KgIn);
            ASSERT_LE(z.nCode, EStage_Dev_TkC1Out);
            // the origin lies on the stage, in an area running the other way that links
            // the same junctions
            const SStageData& st = StageAry[z.nCode];
            EXPECT_GE(z.fOriginAZ, 0.0f);
            EXPECT_LE(z.fOriginAZ, GetStageLength(EStage(z.nCode)));
            float run = 0;
            const SAreaData* at = nullptr;
            for (SAreaData* const* p = st.ppArea; *p != nullptr; ++p) {
                if (z.fOriginAZ >= run && z.fOriginAZ <= run + (*p)->fLength) {
                    at = *p;
                    break;
                }
                run += (*p)->fLength;
            }
            ASSERT_NE(at, nullptr);
            EXPECT_NE(at, a);
            EXPECT_EQ(AreaIsInStage(EStage(z.nCode), a->eAreaId), EAreaId_NONE);
        }
    }
    EXPECT_GT(zones, 60);
}

namespace {

// A point of a road's centre line with its frame, at distance d along a stage.
struct SRoadPoint {
    double d, z, x, sz, sx, right;
    const SAreaData* area;
};

SRoadPoint RoadAt(const SAreaData& a, float az) {
    const int i = std::min(a.SearchSectionCur(az), a.nSection - 1);
    const SSectionData& r = a.pSection[i];
    const SSectionData& n = a.pSection[i + 1];
    const double t = std::clamp((double(az) - r.fAZ) / (double(n.fAZ) - r.fAZ), 0.0, 1.0);
    auto lerp = [t](double u, double v) { return u + (v - u) * t; };
    const double sz = lerp(r.fSideZ, n.fSideZ), sx = lerp(r.fSideX, n.fSideX);
    const double len = std::hypot(sz, sx);
    return {az, lerp(r.fPosZ, n.fPosZ), lerp(r.fPosX, n.fPosX), sz / len, sx / len, lerp(r.fRight, n.fRight),
            &a};
}

std::vector<SRoadPoint> StageRoad(const SStageData& st) {
    std::vector<SRoadPoint> road;
    double run = 0;
    for (SAreaData* const* p = st.ppArea; *p != nullptr; ++p) {
        const SAreaData& a = **p;
        for (int i = 0; i < a.nSection; ++i) {
            const SSectionData& r = a.pSection[i];
            road.push_back({run + r.fAZ, r.fPosZ, r.fPosX, r.fSideZ, r.fSideX, r.fRight, &a});
        }
        run += a.fLength;
    }
    return road;
}

// Where the section line of p first meets the road within reach of stage distance near,
// as the lateral distance along p's side; false when it does not.
struct SAbreast {
    double lateral, d, right, facing;
    const SAreaData* area;
};

bool FindAbreast(const SRoadPoint& p, const std::vector<SRoadPoint>& road, double total, bool loop,
                 double near, double reach, SAbreast* out) {
    bool found = false;
    for (size_t i = 0; i + 1 < road.size() + (loop ? 1 : 0); ++i) {
        const SRoadPoint& q0 = road[i];
        const SRoadPoint& q1 = road[(i + 1) % road.size()];
        double gap = q0.d - near;
        if (loop)
            gap -= total * std::round(gap / total);
        if (std::fabs(gap) > reach)
            continue;
        const double dz = q1.z - q0.z, dx = q1.x - q0.x;
        const double wz = q0.z - p.z, wx = q0.x - p.x;
        const double det = dz * p.sx - p.sz * dx;
        if (std::fabs(det) < 1e-9)
            continue;
        const double lateral = (dz * wx - wz * dx) / det;
        const double mu = (p.sz * wx - p.sx * wz) / det;
        if (mu < 0.0 || mu > 1.0 || (found && std::fabs(lateral) >= std::fabs(out->lateral)))
            continue;
        found = true;
        *out = {lateral, near + gap, q0.right + (q1.right - q0.right) * mu, p.sz * q0.sz + p.sx * q0.sx,
                q0.area};
    }
    return found;
}

} // namespace

// Whether area b's oncoming zones name a stage that runs through area a.
bool PairedWith(const SAreaData& b, const SAreaData& a) {
    for (int i = 0; i < b.nOnComer; ++i)
        if (b.pOnComer[i].nCode != 0 && AreaIsInStage(EStage(b.pOnComer[i].nCode), a.eAreaId) != EAreaId_NONE)
            return true;
    return false;
}

// Oncoming traffic is drawn from the stage an oncoming zone names: that road must run
// beside the area the other way, on its right (traffic keeps left), a median apart. The
// junctions of the two directions are staggered a little along the road, so near an end
// the road abreast may be a ramp of the other carriageway: such points are left out.
TEST_F(CourseCheck, OncomingCarriagewayRunsBesideOnTheRight) {
    int checked = 0, skipped = 0;
    double widest = 0;
    std::map<int, std::vector<SRoadPoint>> roads;
    for (const SAreaData* a : RealAreas()) {
        if (a->pOnComer[0].nCode == 0 && a->nOnComer <= 1)
            continue;
        SCOPED_TRACE(a->pName);
        for (float az = 0.0f; az <= a->fLength; az += 25000.0f) {
            const SOnComerOrigin o = a->GetOnComerOrigin(az);
            if (o.nCode == 0)
                continue;
            const SStageData& st = StageAry[o.nCode];
            if (roads.count(o.nCode) == 0)
                roads[o.nCode] = StageRoad(st);
            const std::vector<SRoadPoint>& road = roads[o.nCode];
            SAreaData* const* last = st.ppArea;
            while (last[1] != nullptr)
                ++last;
            const bool loop = (*last)->pNext[0] == st.ppArea[0] || (*last)->pNext[1] == st.ppArea[0];
            const double total = GetStageLength(EStage(o.nCode));
            const double reach = 400000.0;
            if (!loop && (o.fOriginAZ < reach || o.fOriginAZ > total - reach)) {
                ++skipped;
                continue;
            }
            const SRoadPoint p = RoadAt(*a, az);
            SAbreast b;
            ASSERT_TRUE(FindAbreast(p, road, total, loop, o.fOriginAZ, reach, &b)) << "az " << az;
            if (!PairedWith(*b.area, *a)) {
                ++skipped;
                continue;
            }
            ++checked;
            EXPECT_GT(b.lateral, 0.0) << "az " << az << ": the oncoming road is on the left";
            // the two right edges face each other across the median without overlapping
            EXPECT_GT(b.lateral - b.right - p.right, 1000.0) << "az " << az;
            EXPECT_LT(b.lateral, 40000.0) << "az " << az;
            EXPECT_LT(b.facing, -0.98) << "az " << az << ": not running the other way";
            widest = std::max(widest, b.lateral);
        }
    }
    EXPECT_GT(checked, 3000);
    EXPECT_LT(skipped, checked / 20);
    std::printf("widest separation %.1f m over %d points, %d left out\n", widest / 1000.0, checked, skipped);
}

TEST_F(CourseCheck, PillarsAreConvexOnTheirArea) {
    std::vector<std::string> hosts;
    for (const auto& r : ReadData("totals.txt"))
        if (r[0] == "PillerAreas")
            hosts.assign(r.begin() + 1, r.end());
    ASSERT_EQ(hosts.size(), 6u);
    for (const SAreaData* a : AllAreas()) {
        const bool host = std::find(hosts.begin(), hosts.end(), a->pName) != hosts.end();
        int n = 0;
        for (const SPillerCell* p = a->pPiller; p->pPoly != nullptr; ++p, ++n) {
            SCOPED_TRACE(a->pName);
            const SHitBoxData& h = *p->pPoly;
            ASSERT_GE(h.nVrt, 4);
            ASSERT_LE(h.nVrt, 7);
            EXPECT_EQ(h.fRadius, 1.0f);
            EXPECT_EQ(h.fMass, 1.0f);
            float sign = 0;
            for (int i = 0; i < h.nVrt; ++i) {
                const geo::CVector2 e0 = h.vVrt[(i + 1) % h.nVrt] - h.vVrt[i];
                const geo::CVector2 e1 = h.vVrt[(i + 2) % h.nVrt] - h.vVrt[(i + 1) % h.nVrt];
                const float c = e0.Cross(e1);
                if (sign == 0)
                    sign = c;
                EXPECT_GT(c * sign, 0.0f) << "not convex at " << i;
            }
            EXPECT_LE(0.0f, p->fFrom);
            EXPECT_LT(p->fFrom, p->fTo);
            EXPECT_LE(p->fTo, a->fLength);
            // the outline stands within the road edges at the middle of its range
            geo::CVector3 l, r;
            a->GetCPLineApprox(&l, &r, 0.5f * (p->fFrom + p->fTo));
            const geo::CVector2 c{0.25f * (h.vVrt[0].x + h.vVrt[1].x + h.vVrt[2].x + h.vVrt[3].x),
                                  0.25f * (h.vVrt[0].y + h.vVrt[1].y + h.vVrt[2].y + h.vVrt[3].y)};
            const geo::CVector2 mid{0.5f * (l.z + r.z), 0.5f * (l.x + r.x)};
            EXPECT_LT((c - mid).Length(), 0.5f * std::hypot(r.z - l.z, r.x - l.x));
        }
        EXPECT_EQ(n > 0, host) << a->pName;
    }
}

TEST_F(CourseCheck, StageListsFollowTheLinks) {
    for (int s = 1; s < EStage_TERMINAL; ++s) {
        const SStageData& st = StageAry[s];
        if (st.ppArea == nullptr)
            continue;
        SCOPED_TRACE(st.pName);
        int n = 0;
        for (; st.ppArea[n + 1] != nullptr; ++n) {
            const SAreaData* a = st.ppArea[n];
            EXPECT_TRUE(a->pNext[0] == st.ppArea[n + 1] || a->pNext[1] == st.ppArea[n + 1]) << n;
        }
        // target routes of the two mountain ramps are loop stages that end before they close
        if (st.eJctOperation == EJctOperation_Loop && std::strncmp(st.pName, "Target_", 7) != 0) {
            const SAreaData* last = st.ppArea[n];
            EXPECT_TRUE(last->pNext[0] == st.ppArea[0] || last->pNext[1] == st.ppArea[0]);
        }
    }
}

TEST_F(CourseCheck, TimeAttackLoopsMeasureTheirAreas) {
    // the stages whose course is one whole lap of their loop
    const std::vector<std::string> laps = {"TA_C1In",      "TA_C1Out", "TA_RingLeft",
                                           "TA_RingRight", "TA_Osaka", "TA_TokyoAll"};
    int loops = 0;
    for (const auto& r : ReadData("ta_lengths.txt")) {
        const EStage s = StageName_To_Stage(r[0].c_str());
        ASSERT_NE(s, EStage_NONE);
        if (std::find(laps.begin(), laps.end(), r[0]) == laps.end())
            continue;
        ++loops;
        double sum = 0;
        for (SAreaData* const* p = StageAry[s].ppArea; *p != nullptr; ++p)
            sum += (*p)->fLength;
        EXPECT_NEAR(sum, std::stod(r[2]), 3.0) << r[0];
    }
    EXPECT_EQ(loops, 6);
}

TEST_F(CourseCheck, RampListsHaveTheStatedCounts) {
    std::map<std::string, int> counts;
    for (const auto& r : ReadData("stages_given.txt"))
        if (r[0] == "rampcount")
            counts[r[1]] = std::stoi(r[2]);
    for (int r = 1; r < ERamp_TERMINAL; ++r) {
        SCOPED_TRACE(RampAry[r].pName);
        EXPECT_EQ(RampAry[r].nStage, counts[RampAry[r].pName]);
        float sum = 0;
        for (int i = 0; i < RampAry[r].nStage; ++i) {
            const SStageData& st = StageAry[RampAry[r].pStage[i].eStage];
            EXPECT_EQ(st.ppArea[0]->eAreaId, RampAry[r].eStartArea);
            sum += RampAry[r].pStage[i].fProbab;
        }
        EXPECT_NEAR(sum, 1.0f, 0.002f);
        EXPECT_EQ(RampAry[r].pStage[RampAry[r].nStage].eStage, EStage_NONE);
    }
}
