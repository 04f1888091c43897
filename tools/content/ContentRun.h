#pragma once

// One run of the content tool over a data folder.

#include <string>

#include "tools/content/ContentOutput.h"

namespace nsContent {

struct stRunOptions {
    std::string dataFolder; // what the game calls "data"
    bool force = false;
    bool listOnly = false;
};

struct stRunResult {
    int made = 0;
    int kept = 0;
    int failed = 0;
};

// Every output the tool knows, in the order it makes them.
OutputList allOutputs();

// Where an output path ("data/...") lands under the data folder.
std::string placeOf(const std::string& dataFolder, const std::string& path);

stRunResult runContent(const stRunOptions& options);

} // namespace nsContent
