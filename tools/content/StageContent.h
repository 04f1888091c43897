#pragma once

// The stages: one scene file per course area (road, lane lines, walls, ground and
// lamp posts in blocks), its roadside buildings and lamp glows, the street and building
// light marker models, a sky per time of day, the map scripts of every city and time of
// day with the common map scripts, and the empty clip-region files.

#include <string>
#include <vector>

#include "tools/content/ContentOutput.h"

namespace Vorq {
struct SAreaData;
}
namespace Zuz::Sg {
class kvGroup;
}

namespace nsContent {

// The folder name of the city an area belongs to ("tokyo", "oosaka", "hakone"); empty for
// areas that belong to no city (the test area).
std::string cityOfArea(const char* areaName);

// The cities in a fixed order.
const std::vector<std::string>& cityNames();

// The areas of a city, in area id order.
std::vector<const Vorq::SAreaData*> areasOfCity(const std::string& city);

// Road geometry is cut into blocks of this many section intervals.
constexpr int kSectionsPerBlock = 24;

// "data/<city>/course/<area>.kvb" and the other per-area paths.
std::string areaGroundPath(const std::string& city, const char* area);
std::string areaBuildPath(const std::string& city, const char* area);
std::string areaFlarePath(const std::string& city, const char* area);

// The whole scenery of one area (road, buildings and glows) as one new group (one reference,
// the caller's), for pictures the tool draws itself.
Zuz::Sg::kvGroup* buildAreaScenery(const Vorq::SAreaData& area);

void collectStageOutputs(OutputList& out);

} // namespace nsContent
