#include "main/io/zubJvioBoards.h"

namespace {

const stZubJvioBoardModel kModels[] = {
    {"I/O Brenmark", 1, 1},   {"I/O Brenmark II", 1, 1}, {"I/O Calvost", 1, 1},
    {"I/O Calvost DX", 1, 1}, {"I/O Dresnel", 1, 1},     {"I/O Eskarra", 1, 1},
    {"I/O Fennick", 1, 1},    {"I/O Gorvane", 1, 1},     {"I/O Halcrest", 1, 1},
    {"I/O Irvetta", 1, 1},    {"I/O Jassock", 1, 1},     {"I/O Kelmorrow", 1, 1},
    {"I/O Tavrinel", 1, 0},   {"I/O Lurenby", 1, 0},     {"I/O Marrowick", 1, 0},
    {"I/O Nesbury", 1, 0},    {"I/O Orlanth", 1, 0},     {";", 0, 0},
};

} // namespace

const stZubJvioBoardModel* zubJvioBoardModels() {
    return kModels;
}
