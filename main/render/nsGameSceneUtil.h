#pragma once
// Light positions that course and building models carry as marker nodes: a plain transform named
// "locator" is a light at its own translation; the nearest enclosing plain group named after a light
// colour gives its kind; each plain group named "null" starts a new light group.
#include <vector>

class clModelObject;

namespace nsGameSceneUtil {

struct stPosition {
    float x = 0;
    float y = 0;
    float z = 0;
    int group = 0;
};

enum emNodeType { WHITE = 0, YELLOW = 1, ORANGE = 2, BLUE = 3, NODE_TYPE_COUNT = 4 };
enum emNodeTypeBuilding {
    RED1 = 0,
    RED2 = 1,
    RED3 = 2,
    WHITE1 = 3,
    WHITE2 = 4,
    NODE_TYPE_BUILDING_COUNT = 5
};

// `positions` is an array of four (street) or five (building) vectors, one per kind.
void StreetLightPositionGet(clModelObject* model, std::vector<stPosition>* positions);
void BuildingLightPositionGet(clModelObject* model, std::vector<stPosition>* positions);
// `counts` is an array of four (street) or five (building) ints, one per kind.
void StreetLightMemberGet(clModelObject* model, int* counts);
void BuildingLightMemberGet(clModelObject* model, int* counts);

} // namespace nsGameSceneUtil
