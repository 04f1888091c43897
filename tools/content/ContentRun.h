#pragma once

// One run of the content tool over a data folder.

#include <string>
#include <vector>

#include "tools/content/ContentOutput.h"

namespace nsContent {

struct stRunOptions {
    std::string dataFolder; // what the game calls "data"
    bool force = false;
    bool listOnly = false;
    std::vector<std::string> only;    // make only these groups (empty: all)
    std::vector<std::string> without; // and none of these
};

// The groups of outputs, in the order they are made.
const std::vector<std::string>& outputGroups();

struct stRunResult {
    int made = 0;
    int kept = 0;
    int failed = 0;
};

// The outputs of the groups the options choose, in the order the tool makes them.
OutputList chosenOutputs(const stRunOptions& options);

// Where an output path ("data/...") lands under the data folder.
std::string placeOf(const std::string& dataFolder, const std::string& path);

stRunResult runContent(const stRunOptions& options);

} // namespace nsContent
