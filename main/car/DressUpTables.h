#pragma once
// Lists of the dress-up screens: the part now fitted, the fixed choices, then
// every part of one kind in the order of the tuning levels that award it. The
// first `count` entries are selectable; the rest are not yet obtained. Each
// function fills its own static list (valid until its next call).

struct stDressUpList {
    int count;
    int entry[3 + 47];
};

stDressUpList* get_parts_id_table_from_dressup_wheel(int car_gem, int level, int kind, int maker, int equit);
stDressUpList* get_parts_id_table_from_dressup_jyunsei(int car_gem, int level, int kind);
stDressUpList* get_parts_id_table_from_dressup_wing_base_exist(int car_gem, int level, int kind);
stDressUpList* get_parts_id_table_from_dressup_wing_base_none(int car_gem, int level, int kind);
stDressUpList* get_parts_id_table_from_dressup_bonnet(int car_gem, int level, int kind);
stDressUpList* get_parts_id_table_from_dressup_mirror(int car_gem, int level, int kind);
stDressUpList* get_parts_id_table_from_dressup_neon(int car_gem, int level, int kind);
stDressUpList* get_parts_id_table_from_dressup_sticker(int car_gem, int level, int kind);
stDressUpList* get_parts_id_table_from_dressup_gull(int car_gem, int level, int kind);
