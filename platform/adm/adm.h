#pragma once

// The board's display API: devices, display modes, frame-buffer
// configurations, screens, windows and OpenGL graphics contexts.
//
// This implementation runs over EGL with Mesa: an X11 window when DISPLAY
// names a reachable X server, an offscreen pbuffer (EGL surfaceless platform)
// otherwise. Contexts are OpenGL compatibility-profile contexts, so the fixed
// function pipeline works. Frame pacing of the swap interval is emulated on
// surfaces that do not wait for a vertical blank.
//
// Attribute lists are (token, value) int pairs ended by a single 0.

#include <cstddef>

struct AdmDevice;
struct AdmModeConfig;
struct AdmFBConfig;
struct AdmScreen;
struct AdmGraphicsContext;
struct AdmWindow;

// Strings of admGetString.
constexpr int ADM_VERSION = 0x100;

// Device attributes (admGetDeviceAttribi).
constexpr int ADM_DEVICE_TEXTURE_MEMORY = 0x200;
constexpr int ADM_DEVICE_TEXTURE_MEMORY_FREE = 0x207;

// Mode attributes.
constexpr int ADM_MODE_WIDTH = 0x500;
constexpr int ADM_MODE_HEIGHT = 0x501;
constexpr int ADM_MODE_REFRESH = 0x502; // thousandths of a hertz
constexpr int ADM_MODE_DEPTH = 0x503;
constexpr int ADM_MODE_ENABLE = 0x504;
constexpr int ADM_MODE_INTERLACE = 0x514;

// Frame-buffer attributes.
constexpr int ADM_FB_DOUBLE_BUFFER = 0x601;
constexpr int ADM_FB_RED_SIZE = 0x603;
constexpr int ADM_FB_GREEN_SIZE = 0x604;
constexpr int ADM_FB_BLUE_SIZE = 0x605;
constexpr int ADM_FB_ALPHA_SIZE = 0x606;
constexpr int ADM_FB_DEPTH_SIZE = 0x607;
constexpr int ADM_FB_STENCIL_SIZE = 0x608;
constexpr int ADM_FB_SAMPLE_BUFFERS = 0x60D;
constexpr int ADM_FB_SAMPLES = 0x60E;

// Screen attributes (besides the mode's width, height and depth).
constexpr int ADM_SCREEN_X = 0x700;
constexpr int ADM_SCREEN_Y = 0x701;
constexpr int ADM_SCREEN_FLAGS = 0x702;

// Window attributes.
constexpr int ADM_WINDOW_X = 0x800;
constexpr int ADM_WINDOW_Y = 0x801;
constexpr int ADM_WINDOW_WIDTH = 0x802;
constexpr int ADM_WINDOW_HEIGHT = 0x803;

// Cursor attributes.
constexpr int ADM_CURSOR_VISIBLE = 0x1000;

// A display mode of the table the layer offers.
struct AdmModeEntry {
    int width;
    int height;
    int refreshMilliHertz;
};

// Ready when the display's terminal can be used; null otherwise.
void* admvt_setup();
// Ends every earlier use of the API: contexts, windows, screens, devices.
int admShutdown(int level);
const char* admGetString(int name);
int admGetNumDevices();
AdmDevice* admInitDevicei(int index, const int* attributes);
int admGetDeviceAttribi(AdmDevice* device, int attribute, int* value);
// Modes of the table that match the list (width, height exactly; depth at
// most the mode's), at most max of them; null when none.
AdmModeConfig** admChooseModeConfigi(AdmDevice* device, int screen, const int* attributes, int max,
                                     int* count, int flags);
int admGetModeConfigAttribi(AdmModeConfig* mode, int attribute, int* value);
int admModeConfigi(AdmModeConfig* mode, int attribute, int value);
AdmFBConfig** admChooseFBConfigi(AdmDevice* device, int depth, const int* attributes, int max, int* count);
AdmScreen* admCreateScreeni(AdmDevice* device, const int* attributes);
AdmGraphicsContext* admCreateGraphicsContext(AdmDevice* device, AdmFBConfig* config, AdmScreen* screen,
                                             AdmGraphicsContext* share);
AdmWindow* admCreateWindowi(AdmDevice* device, AdmScreen* screen, AdmFBConfig* config, const int* attributes);
int admDisplayScreen(AdmScreen* screen, AdmModeConfig* mode);
int admMakeContextCurrent(AdmGraphicsContext* context, AdmWindow* draw, AdmWindow* read);
int admSwapInterval(int interval);
int admSwapBuffers(AdmWindow* window);
int admCursorAttribi(AdmDevice* device, int screen, const int* attributes);
void* admGetProcAddress(const char* name);
// Memory the GPU reads; null on failure.
void* admAllocateMemory(int size, float readFrequency, float writeFrequency, float priority);
void admFreeMemory(void* memory);

// Layer set-up (not part of the board's API): the modes offered (copied;
// null or count 0 restores the built-in table) and the backing of windows.
void admSetModeTable(const AdmModeEntry* modes, int count);
enum class AdmSurfaceKind { Automatic, Window, Offscreen };
void admSetSurfaceKind(AdmSurfaceKind kind);
// Whether the current window is an offscreen surface.
bool admIsOffscreen();
// Whether the user asked to close a window of the layer (its close button); the window's
// events are read on the way. Always false for offscreen surfaces.
bool admCloseRequested();
// Swaps presented since start (for diagnostics and tests).
unsigned long admGetSwapCount();
