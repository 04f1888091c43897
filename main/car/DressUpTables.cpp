#include "main/car/DressUpTables.h"

#include <cstdio>
#include <initializer_list>

#include "main/car/MenuData.h"

namespace {

enum class emTrace { none, wheel, jyunsei };

// Fills `list`: the fixed entries, then every award of `kind` (and, for
// wheels, of `maker`) over levels 0-46; the count is the obtained awards plus
// the fixed entries.
stDressUpList* build(stDressUpList& list, std::initializer_list<int> fixed, int car_gem, int level, int kind,
                     int maker, emTrace trace) {
    list.count = 0;
    int n = 0;
    for (int e : fixed)
        list.entry[n++] = e;
    int obtained = 0;
    for (int j = 0; j <= 46; ++j) {
        const stLevelParts award = *get_tb_level_parts(car_gem, j);
        if (award.kind != kind || (trace == emTrace::wheel && award.maker != maker))
            continue;
        if (trace == emTrace::wheel)
            std::printf("wheel____ i= %d  : level = %d\n", j, level);
        if (trace == emTrace::jyunsei) {
            std::printf("*** i = %d  level = %d \n", j, level);
            std::printf("=================================-%d aero \n", award.number);
        }
        list.entry[n++] = award.number;
        if (j <= level) {
            ++obtained;
            if (trace == emTrace::wheel)
                std::printf("add");
        }
    }
    list.count = obtained + static_cast<int>(fixed.size());
    return &list;
}

stDressUpList s_wheel, s_jyunsei, s_wingExist, s_wingNone, s_bonnet, s_mirror, s_neon, s_sticker, s_gull;

} // namespace

stDressUpList* get_parts_id_table_from_dressup_wheel(int car_gem, int level, int kind, int maker, int equit) {
    std::printf("car_gem = %d  level = %d  kind = %d  maker = %d  equit = %d\n", car_gem, level, kind, maker,
                equit);
    return build(s_wheel, {equit, 138}, car_gem, level, kind, maker, emTrace::wheel);
}

stDressUpList* get_parts_id_table_from_dressup_jyunsei(int car_gem, int level, int kind) {
    return build(s_jyunsei, {0}, car_gem, level, kind, 0, emTrace::jyunsei);
}

stDressUpList* get_parts_id_table_from_dressup_wing_base_exist(int car_gem, int level, int kind) {
    return build(s_wingExist, {4, 0, 4}, car_gem, level, kind, 0, emTrace::none);
}

stDressUpList* get_parts_id_table_from_dressup_wing_base_none(int car_gem, int level, int kind) {
    return build(s_wingNone, {4, 4}, car_gem, level, kind, 0, emTrace::none);
}

stDressUpList* get_parts_id_table_from_dressup_bonnet(int car_gem, int level, int kind) {
    return build(s_bonnet, {0}, car_gem, level, kind, 0, emTrace::none);
}

stDressUpList* get_parts_id_table_from_dressup_mirror(int car_gem, int level, int kind) {
    return build(s_mirror, {0}, car_gem, level, kind, 0, emTrace::none);
}

stDressUpList* get_parts_id_table_from_dressup_neon(int car_gem, int level, int kind) {
    return build(s_neon, {0}, car_gem, level, kind, 0, emTrace::none);
}

stDressUpList* get_parts_id_table_from_dressup_sticker(int car_gem, int level, int kind) {
    return build(s_sticker, {0}, car_gem, level, kind, 0, emTrace::none);
}

stDressUpList* get_parts_id_table_from_dressup_gull(int car_gem, int level, int kind) {
    return build(s_gull, {0}, car_gem, level, kind, 0, emTrace::none);
}
