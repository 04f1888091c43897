#pragma once
// The folders of the operator's store: the store root and every folder under
// it that the stores write into (the card backup images, the ghost records,
// the time-attack rankings, and the private folder of debug dumps).
// The program makes them at start and the store tool on "init", owner-only;
// the store tool's check also tries a write in each.
#include <string>
#include <vector>

namespace nsStoreFolders {

// The store root first, then the folders under it, as full paths.
std::vector<std::string> folders();

// Makes every folder that is missing, parents included (mode 0700; folders
// that exist keep their mode). False when one cannot be made or is no
// folder; `why` then holds one line per failure.
bool make(std::string* why = nullptr);

// Tries a write in every folder: a temporary file made, written, flushed and
// removed. False when one of them cannot be written; `why` then holds one
// line per folder that failed.
bool checkWritable(std::string* why = nullptr);

} // namespace nsStoreFolders
