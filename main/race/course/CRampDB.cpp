#include "main/race/course/CRampDB.h"

#include "main/race/sys/VorqMessage.h"

#include <cstdio>
#include <memory>

namespace Vorq {

namespace {

constexpr float kRouteLength = 22000000.0f;

ECourse CourseOfRamp(EAreaId start) {
    if (start >= 1 && start <= 9)
        return ECourse_Osaka;
    if (start >= 58 && start <= 61)
        return ECourse_Hakone;
    return ECourse_Metro;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

} // namespace

const SRampBase* RampBaseAry() {
    static SRampBase table[ERamp_TERMINAL];
    static bool ready = false;
    if (!ready) {
        int n = 0;
        for (int r = 1; r < ERamp_TERMINAL; ++r)
            table[n++] = {RampAry[r].pName, CourseOfRamp(RampAry[r].eStartArea), RampAry[r].eStartArea,
                          RampAry[r].fStartAZ, kRouteLength};
        table[n] = {nullptr, ECourse_NONE, EAreaId_NONE, 0.0f, 0.0f};
        ready = true;
    }
    return table;
}

void SRampBranchInfo::Print() const {
    for (EAreaId a : pArea)
        MesPrint("%s / ", AreaId_To_AreaName(a));
    MesPrint("%d, \n", nArea);
}

void CRampDB::Init() {
    nRamp = 0;
    for (const SRampBase* r = RampBaseAry(); r->pName != nullptr; ++r)
        ++nRamp;
    pnBranchEnd.assign(nRamp, 0);
    InfoVec_SetBase();
}

void CRampDB::InfoVec_SetBase() {
    InfoVec_Delete();
    const SRampBase* base = RampBaseAry();
    for (int r = 0; r < nRamp; ++r) {
        const SAreaData* start = pAreaAry[base[r].eStartArea];
        Path.assign(1, base[r].eStartArea);
        const float d = start->fLength - base[r].fStartAZ;
        if (d > base[r].fRouteLength) {
            Branch.push_back({1, Path, 1.0f});
        } else {
            const float p = start->Forks() ? 0.5f : 1.0f;
            for (const SAreaData* next : start->pNext) {
                if (next == nullptr)
                    continue;
                Path.push_back(next->eAreaId);
                AreaIdVec_Recursive(d + next->fLength, base[r].fRouteLength, p);
                Path.pop_back();
            }
        }
        pnBranchEnd[r] = int32_t(Branch.size());
    }
}

void CRampDB::AreaIdVec_Recursive(float dist, float length, float probab) {
    if (dist > length) {
        Branch.push_back({int32_t(Path.size()), Path, probab});
        return;
    }
    const SAreaData* last = pAreaAry[Path.back()];
    const float p = last->Forks() ? probab * 0.5f : probab;
    for (const SAreaData* next : last->pNext) {
        if (next == nullptr)
            continue;
        Path.push_back(next->eAreaId);
        AreaIdVec_Recursive(dist + next->fLength, length, p);
        Path.pop_back();
    }
}

void CRampDB::InfoVec_Delete() {
    Branch.clear();
}

void CRampDB::End() {
    InfoVec_Delete();
    pnBranchEnd.clear();
    nRamp = 0;
}

void CRampDB::Print() const {
    for (size_t i = 0; i < Branch.size(); ++i) {
        MesPrint("[%d](%9.7f)  ", int(i), Branch[i].fProbab);
        Branch[i].Print();
    }
}

int CRampDB::Write_StageEnum(const char* path) const {
    File f(std::fopen(path, "w"));
    if (!f)
        return 0;
    const SRampBase* base = RampBaseAry();
    for (int r = 0; r < nRamp; ++r) {
        for (int i = RouteBegin(r); i < RouteEnd(r); ++i)
            std::fprintf(f.get(), "\tEStage_Target_%s%02d,\n", base[r].pName, i - RouteBegin(r) + 1);
        std::fprintf(f.get(), "\n");
    }
    std::fprintf(f.get(), "\n");
    return 1;
}

int CRampDB::Write_StageAry(const char* path) const {
    File f(std::fopen(path, "w"));
    if (!f)
        return 0;
    const SRampBase* base = RampBaseAry();
    for (int r = 0; r < nRamp; ++r) {
        for (int i = RouteBegin(r); i < RouteEnd(r); ++i) {
            const int n = i - RouteBegin(r) + 1;
            std::fprintf(f.get(), "  {\t\"Target_%s%02d\",\n", base[r].pName, n);
            std::fprintf(f.get(), "\t Target_%s%02d_Ary,\tECourse_%s, EJctOperation_Straight },\n\n",
                         base[r].pName, n, Course_To_CourseName(base[r].eCourse));
        }
        std::fprintf(f.get(), "\n");
    }
    std::fprintf(f.get(), "\n");
    return 1;
}

int CRampDB::Write_RampEnum(const char* path) const {
    File f(std::fopen(path, "w"));
    if (!f)
        return 0;
    std::fprintf(f.get(), "\n\tERamp_NONE,\n\n");
    const SRampBase* base = RampBaseAry();
    for (int r = 0; r < nRamp; ++r)
        std::fprintf(f.get(), "\tERamp_%s, \n", base[r].pName);
    std::fprintf(f.get(), "\n\tERamp_TERMINAL\n\n");
    return 1;
}

int CRampDB::Write_RampAry(const char* path) const {
    File f(std::fopen(path, "w"));
    if (!f)
        return 0;
    std::fprintf(f.get(), "\n  {      \"NONE\",               NONE_Ary,       0 },\n\n");
    const SRampBase* base = RampBaseAry();
    for (int r = 0; r < nRamp; ++r)
        std::fprintf(f.get(), "  {\t\"%s\",\t\t\t%s_Ary,\t%d   },\n", base[r].pName, base[r].pName,
                     RouteEnd(r) - RouteBegin(r));
    std::fprintf(f.get(), "\n\n");
    return 1;
}

int CRampDB::Write_RampsStageAry(const char* path) const {
    File f(std::fopen(path, "w"));
    if (!f)
        return 0;
    const SRampBase* base = RampBaseAry();
    for (int r = 0; r < nRamp; ++r) {
        std::fprintf(f.get(), "static const   SStageProbab    %s_Ary[] = {\n", base[r].pName);
        for (int i = RouteBegin(r); i < RouteEnd(r); ++i)
            std::fprintf(f.get(), "\t\t\t\t{  EStage_Target_%s%02d,   %ff },\n", base[r].pName,
                         i - RouteBegin(r) + 1, Branch[i].fProbab);
        std::fprintf(f.get(), "\t\t\t\t{  EStage_NONE,       0.f },\n};\n");
    }
    std::fprintf(f.get(), "\n\n");
    return 1;
}

int CRampDB::Write_StagesAreaAry(const char* path) const {
    File f(std::fopen(path, "w"));
    if (!f)
        return 0;
    const SRampBase* base = RampBaseAry();
    for (int r = 0; r < nRamp; ++r) {
        for (int i = RouteBegin(r); i < RouteEnd(r); ++i) {
            std::fprintf(f.get(), "static SAreaData  * const       Target_%s%02d_Ary[] = {\n", base[r].pName,
                         i - RouteBegin(r) + 1);
            for (EAreaId a : Branch[i].pArea)
                std::fprintf(f.get(), "\t\t\t\t\t\t& Area_%s,\n", AreaId_To_AreaName(a));
            std::fprintf(f.get(), "\t\t\t\t\tNULL };\n");
        }
    }
    std::fprintf(f.get(), "\n");
    return 1;
}

} // namespace Vorq
