#include "main/testmode/clBookKeeping.h"

void clBookKeeping::create() {
    if (!sm_instance)
        sm_instance = new clBookKeeping;
}

void clBookKeeping::destroy() {
    delete sm_instance;
    sm_instance = nullptr;
}
