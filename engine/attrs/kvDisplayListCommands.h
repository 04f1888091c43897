#pragma once

// The command stream of a compiled display list.
//
// A stream is a run of records, each one command byte followed by exactly
// kvDisplayListCommandSize(command) operand bytes, ended by END (0). NOP (1)
// is a one-byte pad: a command whose first operand is four bytes wide or
// wider is preceded by NOPs until the command byte sits at a position 4n + 3,
// so that its operands start on a multiple of 4 (the block itself is at least
// 4-byte aligned). Byte-operand commands are never padded.
//
// Operands are in the machine's byte order (little-endian here). Floats are
// 32-bit IEEE, an enumeration is its low 8 bits read back as a signed byte, a
// boolean is one byte (non-zero = true), a colour is four floats, a matrix is
// the 16 floats of a kvMatrix44f in element order. Offsets below count from
// the first operand byte:
//
//    2 DEFAULT               +0 address of an attribute, pointer-sized: 8
//                              bytes on this 64-bit build (4 on the 32-bit
//                              machines the format was laid out for); the
//                              only record whose size differs between them
//    3 ALPHA_TEST_STATE      +0 bool
//    4 ALPHA_TEST_FUNCTION   +0 f32 reference, +4 function
//    5 BLEND_FUNCTION        +0 source, +1 destination
//    6 BLEND_STATE           +0 bool
//    7 CLIPPING_STATE        +0 bool
//    8 COLOR                 +0 u32 packed RGBA colour
//    9 CULLFACE              +0 bool, +1 mode
//   10 DEPTH_FUNCTION        +0 function
//   11 DEPTH_STATE           +0 bool
//   12 DEPTH_WRITE_STATE     +0 bool
//   13 DITHER_STATE          +0 bool
//   14 FOG                   +0 near, +4 far, +8 density (f32), +12 colour, +28 mode
//   15 FOG_STATE             +0 bool
//   16 LIGHTING_STATE        +0 bool
//   17 LIGHT_STATE           +0 i32 light id, +4 bool
//   18 MACRO_TEXTURE_REGION  +0, +4, +8, +12 u32 (not replayed)
//   19 MATERIAL              +0 ambient, +16 diffuse, +32 specular, +48 emission, +64 f32 shininess
//   20 MATERIAL_MODE         +0 mode
//   21 MATERIAL_SPECULAR_STATE +0 bool
//   22 MATRIX_OPT_STATE      +0 bool (not replayed)
//   23 MIPMAP                +0 i32, +4 f32 (not replayed)
//   24 MODELVIEW_MATRIX      +0 matrix
//   25 MULTIPASS_STATE       +0 i32 (not replayed)
//   26 POLYGON_MODE          +0 mode
//   27 PROJECTION_MATRIX     +0 matrix
//   28 SCENE_AMBIENT_COLOR   +0 colour
//   29 SCISSOR               +0 x, +4 y, +8 w, +12 h (i32)
//   30 SCISSOR_TYPE          +0 type
//   31 SHADE_MODEL           +0 mode
//   32 STENCIL_FUNCTION      +0 reference, +4 read mask, +8 write mask (u32), +12 function,
//                            +13 fail op, +14 depth-pass op, +15 depth-fail op
//   33 STENCIL_STATE         +0 bool
//   34 TEXGEN_MATRIX         +0 matrix (not replayed)
//   35 TEXADDR_MODE          +0 bool, +1 wrap (not replayed)
//   36 TEXTURE_BIND          +0 i32 texture, +4 i32 unit, +8 wrap S, +9 wrap T, +10 min, +11 mag
//   37 TEXTURE_COORD_SOURCE  +0 unit, +1 source, +2 coordinate index
//   38 TEXTURE_FUNCTION      +0 unit, +1 function
//   39 TEXTURE_MATRIX        +0 matrix, +64 u16 output element count, +66 unit, +67 projective
//   40 TEXTURE_MATRIX_STATE  +0 bool, +1 unit
//   41 TEXTURE_STATE         +0 bool, +1 unit
//   42 VERTEX_BLEND_STATE    +0 bool
//   43 VIEWPORT              +0 x, +4 y, +8 w, +12 h (i32), +16 f32 near, +20 f32 far
//
// Commands 44 to 114 are other back ends' encodings: the replay steps over
// them by their sizes and acts on none. 115 is the number of commands.

#include <cstdint>

// clang-format off
#define KV_DISPLAY_LIST_ATTR_CMD_LIST(X)                                                                      \
    X(END, 0) X(NOP, 0) X(DEFAULT, sizeof(void*)) X(ALPHA_TEST_STATE, 1) X(ALPHA_TEST_FUNCTION, 5)             \
    X(BLEND_FUNCTION, 2) X(BLEND_STATE, 1) X(CLIPPING_STATE, 1) X(COLOR, 4) X(CULLFACE, 2)                     \
    X(DEPTH_FUNCTION, 1) X(DEPTH_STATE, 1) X(DEPTH_WRITE_STATE, 1) X(DITHER_STATE, 1) X(FOG, 29)               \
    X(FOG_STATE, 1) X(LIGHTING_STATE, 1) X(LIGHT_STATE, 5) X(MACRO_TEXTURE_REGION, 16) X(MATERIAL, 68)         \
    X(MATERIAL_MODE, 1) X(MATERIAL_SPECULAR_STATE, 1) X(MATRIX_OPT_STATE, 1) X(MIPMAP, 8)                      \
    X(MODELVIEW_MATRIX, 64) X(MULTIPASS_STATE, 4) X(POLYGON_MODE, 1) X(PROJECTION_MATRIX, 64)                  \
    X(SCENE_AMBIENT_COLOR, 16) X(SCISSOR, 16) X(SCISSOR_TYPE, 1) X(SHADE_MODEL, 1) X(STENCIL_FUNCTION, 16)     \
    X(STENCIL_STATE, 1) X(TEXGEN_MATRIX, 64) X(TEXADDR_MODE, 2) X(TEXTURE_BIND, 12)                            \
    X(TEXTURE_COORD_SOURCE, 3) X(TEXTURE_FUNCTION, 2) X(TEXTURE_MATRIX, 68) X(TEXTURE_MATRIX_STATE, 2)         \
    X(TEXTURE_STATE, 2) X(VERTEX_BLEND_STATE, 1) X(VIEWPORT, 24) X(ALPHA_TEST_STATE_DX, 1)                      \
    X(ALPHA_TEST_FUNCTION_DX, 2) X(BLEND_STATE_DX, 1) X(CLIPPING_STATE_DX, 1) X(CULLFACE_DX, 1)                \
    X(DEPTH_FUNCTION_DX, 1) X(DEPTH_STATE_DX, 1) X(DEPTH_WRITE_STATE_DX, 1) X(DITHER_STATE_DX, 1)              \
    X(FOG_DX, 17) X(FOG_STATE_DX, 1) X(LIGHTING_STATE_DX, 1) X(LIGHT_STATE_DX, 5) X(MATERIAL_DX, 68)           \
    X(MATERIAL_MODE_DX, 1) X(MATERIAL_SPECULAR_STATE_DX, 1) X(MODELVIEW_MATRIX_DX, 68) X(POLYGON_MODE_DX, 1)   \
    X(PROJECTION_MATRIX_DX, 128) X(SCENE_AMBIENT_COLOR_DX, 4) X(SHADE_MODEL_DX, 1) X(STENCIL_FUNCTION_DX, 16) \
    X(STENCIL_STATE_DX, 1) X(TEXTURE_BIND_DX, 20) X(TEXTURE_COORD_SOURCE_DX, 5) X(TEXTURE_FUNCTION_DX, 2)      \
    X(TEXTURE_MATRIX_DX, 68) X(TEXTURE_MATRIX_STATE_DX, 2) X(TEXTURE_STATE_DX, 2) X(VIEWPORT_DX, 24)           \
    X(DRAW_INDEXED_DX, 17) X(DRAW_NONINDEXED_DX, 9) X(SET_VERTEX_ARRAY_DX, 16) X(SET_INDEX_ARRAY_DX, 4)        \
    X(ALPHA_TEST_STATE_PSX2, 1) X(ALPHA_TEST_FUNCTION_PSX2, 2) X(BLEND_STATE_PSX2, 1)                          \
    X(CLIPPING_STATE_PSX2, 1) X(COLOR_PSX2, 4) X(CULLFACE_PSX2, 2) X(DEPTH_FUNCTION_PSX2, 2)                   \
    X(DEPTH_STATE_PSX2, 1) X(DITHER_STATE_PSX2, 9) X(FOG_PSX2, 25) X(FOG_STATE_PSX2, 1)                        \
    X(LIGHTING_STATE_PSX2, 1) X(MACRO_TEXTURE_REGION_PSX2, 17) X(MATERIAL_PSX2, 0) X(MATERIAL_MODE_PSX2, 2)    \
    X(MATERIAL_SPECULAR_STATE_PSX2, 1) X(MATRIX_OPT_STATE_PSX2, 1) X(MIPMAP_PSX2, 8)                           \
    X(MODELVIEW_MATRIX_PSX2, 64) X(POLYGON_MODE_PSX2, 1) X(PROJECTION_MATRIX_PSX2, 64)                         \
    X(SCENE_AMBIENT_COLOR_PSX2, 16) X(SCISSOR_PSX2, 16) X(SHADE_MODEL_PSX2, 1) X(STENCIL_FUNCTION_PSX2, 1)     \
    X(STENCIL_STATE_PSX2, 1) X(TEXGEN_MATRIX_PSX2, 64) X(TEXTURE_BIND_PSX2, 12)                                \
    X(TEXTURE_BIND_FILTER_PSX2, 6) X(TEXTURE_BIND_ADDRESS_PSX2, 6) X(TEXTURE_COORD_SOURCE_PSX2, 3)             \
    X(TEXTURE_FUNCTION_PSX2, 2) X(TEXTURE_MATRIX_PSX2, 65) X(TEXTURE_MATRIX_STATE_PSX2, 1)                     \
    X(TEXTURE_STATE_PSX2, 2) X(VIEWPORT_PSX2, 24) X(DRAW_PSX2, 4) X(MAX_COUNT, 0)
// clang-format on

namespace Zuz::Attrs {

#define KV_DL_CMD_ENUM(name, size) KV_DISPLAY_LIST_ATTR_CMD_##name,
enum KV_DISPLAY_LIST_ATTR_CMD : int32_t { KV_DISPLAY_LIST_ATTR_CMD_LIST(KV_DL_CMD_ENUM) };
#undef KV_DL_CMD_ENUM

static_assert(KV_DISPLAY_LIST_ATTR_CMD_VIEWPORT == 43);
static_assert(KV_DISPLAY_LIST_ATTR_CMD_MAX_COUNT == 115);

// Operand bytes that follow each command byte, indexed by command.
#define KV_DL_CMD_SIZE(name, size) uint8_t(size),
inline constexpr uint8_t kvDisplayListCommandSizes[] = {KV_DISPLAY_LIST_ATTR_CMD_LIST(KV_DL_CMD_SIZE)};
#undef KV_DL_CMD_SIZE
static_assert(sizeof(kvDisplayListCommandSizes) == KV_DISPLAY_LIST_ATTR_CMD_MAX_COUNT + 1);

// Operand bytes that follow a command byte; -1 for a byte that is no command.
inline int kvDisplayListCommandSize(int command) {
    return command >= 0 && command <= KV_DISPLAY_LIST_ATTR_CMD_MAX_COUNT ? kvDisplayListCommandSizes[command]
                                                                         : -1;
}
// Whether the command's operands start on a 4-byte boundary.
bool kvDisplayListCommandIsPadded(int command);
const char* const* kvDisplayListCommandNames();
const int* kvDisplayListCommandValues();

} // namespace Zuz::Attrs
