#include "main/car/nsBrakeParts.h"

#include <cstdio>

#include "main/car/CarTableRows.h"

using namespace nsCarTables;
using Zuz::Math::kvVec3f;

namespace {

// The block of the first row that has the car and a block of the body type.
const stBrakeBlock* flagBlock(nsCarParts::emCarID car, nsCarParts::emCarBodyType body) {
    for (const stBrakeFlagRow& r : kBrakeFlagRows) {
        if (r.car != car)
            continue;
        for (const stBrakeBlock& b : r.block)
            if (b.body == body)
                return &b;
    }
    return nullptr;
}

bool validBody(nsCarParts::emCarBodyType body) {
    return body >= 0 && body <= 3;
}

} // namespace

namespace nsBrakeParts {

bool BrakelampHasHighMount(nsCarParts::emCarID car, nsCarParts::emCarBodyType body, int wing) {
    const stBrakeBlock* b = flagBlock(car, body);
    return b && wing >= 0 && wing <= 4 && b->highMount[wing] != 0;
}

bool BrakelampHasWingBrake(nsCarParts::emCarID car, nsCarParts::emCarBodyType body, int wing) {
    const stBrakeBlock* b = flagBlock(car, body);
    return b && wing >= 0 && wing <= 4 && b->wingLamp[wing] != 0;
}

const char* BrakeLampFileNameGetFromCarId(nsCarParts::emCarID car, nsCarParts::emCarBodyType body) {
    for (const stBrakeFileRow& r : kBrakeFileRows)
        if (r.car == car && r.body == body)
            return r.path;
    return nullptr;
}

kvVec3f BrakeTubeSizeGetFromCarId(nsCarParts::emCarID car, nsCarParts::emCarBodyType body) {
    if (!validBody(body))
        return {};
    for (const stBrakeTubeRow& r : kBrakeTubeRows)
        if (r.car == car)
            return r.size[body];
    return {};
}

} // namespace nsBrakeParts

namespace nsNeonData {

kvVec3f NeonScaleGetFromCarId(nsCarParts::emCarID car, nsCarParts::emCarBodyType body) {
    std::printf("search neon scale car_id %d, body_type %d\n", car, body);
    if (!validBody(body))
        return {};
    for (const stNeonRow& r : kNeonRows)
        if (r.car == car)
            return r.scale[body];
    return {};
}

kvVec3f NeonOffsetGetFromCarId(nsCarParts::emCarID car, nsCarParts::emCarBodyType body) {
    std::printf("search neon offset car_id %d, body_type %d\n", car, body);
    if (!validBody(body))
        return {};
    for (const stNeonRow& r : kNeonRows)
        if (r.car == car)
            return r.offset[body];
    return {};
}

} // namespace nsNeonData
