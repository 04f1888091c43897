#pragma once
#include <cstdint>

// The maker's own I/O board models, looked up by the model field of a board's
// identity (exact compare, first match). A row whose name begins with ";"
// ends the table.
struct stZubJvioBoardModel {
    const char* name;
    std::uint8_t uq_sys;
    std::uint8_t uq_pl;
};

const stZubJvioBoardModel* zubJvioBoardModels();
