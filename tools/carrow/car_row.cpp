// Prints the table rows of one car or car model, for operators and tests.
//
//   car_row <car id>            the car's row and its models
//   car_row --model <model id>  the model's rows
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main/car/CarModelData.h"
#include "main/car/clEffCarType.h"
#include "main/car/nsBrakeParts.h"
#include "main/car/nsCarParts.h"

namespace {

bool parseId(const char* text, long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

void printModel(int model) {
    using namespace nsCarParts;
    std::printf("model %d %s nick %s maker-wide %d car %d/%d\n", model, gemCarModelIDName[model],
                LuaNickNameGetFromModelID(model), TrindleCarIDGetFromCarModelID(model),
                CarIDGetFromModelID(model, true), CarIDGetFromModelID(model, false));
    if (model > 200)
        return;
    const stCarModelData d = *get_car_model_data(model);
    std::printf("  maker \"%s\" model \"%s\" colour \"%s\" title colour %d parts group %d\n", d.maker,
                d.model, d.colour, GetTitleColor(model), d.partsGroup);
    std::printf(
        "  sprites icon %d logo %d set logo %d drive %d speed %d background %d set background %d plate %d\n",
        d.colourIcon, d.logo, d.setLogo, d.drive, d.speedClass, d.bgLogo, d.setBgLogo, d.namePlate);
}

int printCar(int car) {
    using namespace nsCarParts;
    if (car < 0 || car >= kCarCount) {
        std::fprintf(stderr, "car_row: car id %d outside 0..%d\n", car, kCarCount - 1);
        return 1;
    }
    const int own = ModelIDGetFromCarID(car, true), set = ModelIDGetFromCarID(car, false);
    std::printf("car %d %s\n", car, car < kMarketCarCount ? print_car_id(car) : "story car");
    std::printf("  first own model %d, colour set %d..%d, maker-wide %d, record %d\n", own, set,
                set + ModelIDMemberGetFromCarID(car) - 1, TrindleCarIDGetFromCarID(car), CarID2RecCarID(car));
    std::printf("  factory wing on body types:");
    for (int body = 0; body < 4; ++body)
        if (NormalWingGetFromCarID(car, body))
            std::printf(" %d", body);
    std::printf("\n");
    for (int body = 0; body < 4; ++body)
        if (const char* lamp = nsBrakeParts::BrakeLampFileNameGetFromCarId(car, body))
            std::printf("  brake lamp %d %s\n", body, lamp);
    for (int model = 0; model < kModelCount; ++model)
        if (CarIDGetFromModelID(model, true) == car)
            printModel(model);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    long id = 0;
    if (argc == 2 && parseId(argv[1], id))
        return printCar(static_cast<int>(id));
    if (argc == 3 && std::strcmp(argv[1], "--model") == 0 && parseId(argv[2], id)) {
        if (id < 0 || id >= nsCarParts::kModelCount) {
            std::fprintf(stderr, "car_row: model id %ld outside 0..%d\n", id, nsCarParts::kModelCount - 1);
            return 1;
        }
        printModel(static_cast<int>(id));
        return 0;
    }
    std::fprintf(stderr, "usage: car_row <car id> | car_row --model <model id>\n");
    return 2;
}
