#include "main/car/BadId.h"

#include <cstdio>

namespace nsCarParts {

void clBadIdWarning::report(long id) {
    if (!done_.exchange(true))
        std::fprintf(stderr, "%s: id %ld outside its table, first row used\n", where_, id);
}

} // namespace nsCarParts
