#pragma once
// The menus' record of a car model (maker and model texts, colour name and
// swatch, logos, drive and speed-class marks, name plate, custom colours) and
// the maker badge of a car. Sprite ids index the compiled-in image list.
//
// Each getter fills one static record and returns it: valid until the next
// call of the same getter, not reentrant (one sequence thread runs at a time).
#include "main/car/nsCarParts.h"

struct stCarModelData {
    const char* maker;
    const char* model;
    const char* colour;
    int colourIcon;
    int logo;
    int setLogo; // first models of a colour set, else the caution icon
    int drive;
    int speedClass;
    int bgLogo;
    int setBgLogo;
    int partsGroup; // 0 ordinary cars, 1 and 2 the two tuner-built groups
    int namePlate;
    int customIcon[11];
    const char* customName[11];
    int flag;
};

struct stCarBadgeData {
    int badge;
};

// Models 0-200 have their own rows; every other id reads the row of model 195.
stCarModelData* get_car_model_data(nsCarParts::emCarModelID model);
stCarBadgeData* get_car_data(nsCarParts::emCarID car);
