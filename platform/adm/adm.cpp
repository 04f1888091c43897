#include "platform/adm/adm.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <link.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

struct AdmModeConfig {
    AdmModeEntry mode;
    bool enabled = false;
    bool interlaced = false;
};

struct AdmFBConfig {
    EGLConfig config = nullptr;
};

struct AdmDevice {
    EGLDisplay display = EGL_NO_DISPLAY;
    Display* x11 = nullptr;
    bool offscreen = true;
    std::vector<std::unique_ptr<AdmModeConfig>> modes;
    std::vector<AdmModeConfig*> modeLists;
    std::vector<std::unique_ptr<AdmFBConfig>> fbConfigs;
    std::vector<std::vector<AdmFBConfig*>> fbLists;
    std::vector<std::vector<AdmModeConfig*>> modeResults;
};

struct AdmScreen {
    AdmDevice* device = nullptr;
    int width = 0;
    int height = 0;
    AdmModeConfig* shown = nullptr;
};

struct AdmGraphicsContext {
    AdmDevice* device = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
};

struct AdmWindow {
    AdmDevice* device = nullptr;
    AdmScreen* screen = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    ::Window x11Window = 0;
    Atom deleteAtom = 0; // the window manager's close message
    bool closeRequested = false;
    bool offscreen = true;
    int width = 0;
    int height = 0;
};

namespace {

const AdmModeEntry kBuiltInModes[] = {
    {640, 480, 60000},   {800, 600, 60000},   {1024, 768, 60000},  {1280, 720, 60000},
    {1280, 1024, 60000}, {1600, 1200, 60000}, {1920, 1080, 60000},
};

struct AdmState {
    std::vector<AdmModeEntry> modeTable{std::begin(kBuiltInModes), std::end(kBuiltInModes)};
    AdmSurfaceKind surfaceKind = AdmSurfaceKind::Automatic;
    std::vector<std::unique_ptr<AdmDevice>> devices;
    std::vector<std::unique_ptr<AdmScreen>> screens;
    std::vector<std::unique_ptr<AdmGraphicsContext>> contexts;
    std::vector<std::unique_ptr<AdmWindow>> windows;
    AdmWindow* currentWindow = nullptr;
    int swapInterval = 0;
    bool eglPacing = false; // the surface itself waits for the blank
    timespec nextSwap{};
    unsigned long swapCount = 0;
    std::string version;
    int refreshMilliHertz = 60000;
};

AdmState& state() {
    static AdmState s;
    return s;
}

int attribute(const int* list, int token, int fallback) {
    for (const int* p = list; p && p[0] != 0; p += 2)
        if (p[0] == token)
            return p[1];
    return fallback;
}

bool hasAttribute(const int* list, int token) {
    for (const int* p = list; p && p[0] != 0; p += 2)
        if (p[0] == token)
            return true;
    return false;
}

bool wantX11() {
    switch (state().surfaceKind) {
    case AdmSurfaceKind::Window:
        return true;
    case AdmSurfaceKind::Offscreen:
        return false;
    case AdmSurfaceKind::Automatic:
        break;
    }
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

EGLDisplay platformDisplay(EGLenum platform, void* native) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(platform, native, nullptr);
}

// Opens the EGL display of a device: X11 when wanted and reachable, else the
// surfaceless platform. Answers false when neither works.
bool openDisplay(AdmDevice& device) {
    if (wantX11()) {
        device.x11 = XOpenDisplay(nullptr);
        if (device.x11) {
            device.display = platformDisplay(EGL_PLATFORM_X11_KHR, device.x11);
            EGLint major = 0, minor = 0;
            if (device.display != EGL_NO_DISPLAY && eglInitialize(device.display, &major, &minor)) {
                device.offscreen = false;
                return true;
            }
            XCloseDisplay(device.x11);
            device.x11 = nullptr;
        }
        if (state().surfaceKind == AdmSurfaceKind::Window)
            return false;
    }
    device.display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (device.display == EGL_NO_DISPLAY || !eglInitialize(device.display, &major, &minor))
        return false;
    device.offscreen = true;
    return true;
}

// Keeps the OpenGL driver's libraries mapped for the life of the process once a display opened
// them: the next device need not load them again, and blocks they keep stay attributable to them.
int pinDriverLibrary(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libEGL_mesa") ||
                 std::strstr(name, "libgallium") || std::strstr(name, "libglapi")))
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

void closeDevice(AdmDevice& device) {
    dl_iterate_phdr(pinDriverLibrary, nullptr);
    if (device.display != EGL_NO_DISPLAY)
        eglTerminate(device.display);
    device.display = EGL_NO_DISPLAY;
    if (device.x11)
        XCloseDisplay(device.x11);
    device.x11 = nullptr;
}

template <class T> bool owns(const std::vector<std::unique_ptr<T>>& list, const T* item) {
    for (const auto& entry : list)
        if (entry.get() == item)
            return true;
    return false;
}

void addNanoseconds(timespec& t, long long ns) {
    long long total = static_cast<long long>(t.tv_nsec) + ns;
    t.tv_sec += static_cast<time_t>(total / 1000000000LL);
    t.tv_nsec = static_cast<long>(total % 1000000000LL);
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Waits for the next emulated vertical blank of the swap interval.
void paceSwap() {
    AdmState& s = state();
    if (s.swapInterval <= 0 || s.eglPacing)
        return;
    const int refresh = s.refreshMilliHertz > 0 ? s.refreshMilliHertz : 60000;
    const long long period = 1000000000000LL / refresh * s.swapInterval;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (s.nextSwap.tv_sec == 0 && s.nextSwap.tv_nsec == 0) {
        s.nextSwap = now;
    } else {
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &s.nextSwap, nullptr) == EINTR) {
        }
    }
    addNanoseconds(s.nextSwap, period);
    // After a long frame, start counting again from now rather than racing.
    if (before(s.nextSwap, now)) {
        s.nextSwap = now;
        addNanoseconds(s.nextSwap, period);
    }
}

} // namespace

void* admvt_setup() {
    static int ready = 1;
    return &ready;
}

int admShutdown(int) {
    AdmState& s = state();
    for (auto& device : s.devices)
        if (device->display != EGL_NO_DISPLAY)
            eglMakeCurrent(device->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    for (auto& window : s.windows) {
        if (window->surface != EGL_NO_SURFACE)
            eglDestroySurface(window->device->display, window->surface);
        if (window->x11Window && window->device->x11)
            XDestroyWindow(window->device->x11, window->x11Window);
    }
    for (auto& context : s.contexts)
        if (context->context != EGL_NO_CONTEXT)
            eglDestroyContext(context->device->display, context->context);
    for (auto& device : s.devices)
        closeDevice(*device);
    s.windows.clear();
    s.contexts.clear();
    s.screens.clear();
    s.devices.clear();
    s.currentWindow = nullptr;
    s.swapInterval = 0;
    s.eglPacing = false;
    s.nextSwap = timespec{};
    return 1;
}

const char* admGetString(int name) {
    if (name != ADM_VERSION)
        return nullptr;
    AdmState& s = state();
    if (s.version.empty())
        s.version = "1.0 EGL";
    return s.version.c_str();
}

int admGetNumDevices() {
    // A device is present when an EGL display can be opened. An open device
    // shares its EGL display with any probe, so it is not probed again.
    if (!state().devices.empty())
        return 1;
    AdmDevice probe;
    if (!openDisplay(probe))
        return 0;
    closeDevice(probe);
    return 1;
}

AdmDevice* admInitDevicei(int index, const int*) {
    if (index != 0)
        return nullptr;
    auto device = std::make_unique<AdmDevice>();
    if (!openDisplay(*device))
        return nullptr;
    AdmState& s = state();
    s.devices.push_back(std::move(device));
    if (s.version.empty() || s.version == "1.0 EGL") {
        const char* egl = eglQueryString(s.devices.back()->display, EGL_VERSION);
        s.version = std::string("1.0 EGL ") + (egl ? egl : "");
    }
    return s.devices.back().get();
}

int admGetDeviceAttribi(AdmDevice* device, int attribute, int* value) {
    if (!device || !value || !owns(state().devices, device))
        return 0;
    // The device shares system memory with the processor and reports no
    // dedicated texture memory.
    (void)attribute;
    return 0;
}

AdmModeConfig** admChooseModeConfigi(AdmDevice* device, int, const int* attributes, int max, int* count,
                                     int) {
    if (count)
        *count = 0;
    AdmState& s = state();
    if (!device || !owns(s.devices, device) || max <= 0)
        return nullptr;
    const int width = attribute(attributes, ADM_MODE_WIDTH, -1);
    const int height = attribute(attributes, ADM_MODE_HEIGHT, -1);
    const int depth = attribute(attributes, ADM_MODE_DEPTH, 24);
    std::vector<AdmModeConfig*> found;
    for (const AdmModeEntry& entry : s.modeTable) {
        if ((width >= 0 && entry.width != width) || (height >= 0 && entry.height != height) || depth > 24)
            continue;
        auto mode = std::make_unique<AdmModeConfig>();
        mode->mode = entry;
        found.push_back(mode.get());
        device->modes.push_back(std::move(mode));
        if (int(found.size()) >= max)
            break;
    }
    if (found.empty())
        return nullptr;
    if (count)
        *count = int(found.size());
    found.push_back(nullptr);
    device->modeResults.push_back(std::move(found));
    return device->modeResults.back().data();
}

int admGetModeConfigAttribi(AdmModeConfig* mode, int attribute, int* value) {
    if (!mode || !value)
        return 0;
    switch (attribute) {
    case ADM_MODE_WIDTH:
        *value = mode->mode.width;
        return 1;
    case ADM_MODE_HEIGHT:
        *value = mode->mode.height;
        return 1;
    case ADM_MODE_REFRESH:
        *value = mode->mode.refreshMilliHertz;
        return 1;
    case ADM_MODE_DEPTH:
        *value = 24;
        return 1;
    default:
        return 0;
    }
}

int admModeConfigi(AdmModeConfig* mode, int attribute, int value) {
    if (!mode)
        return 0;
    if (attribute == ADM_MODE_ENABLE) {
        mode->enabled = value != 0;
        return 1;
    }
    if (attribute == ADM_MODE_INTERLACE) {
        mode->interlaced = value != 0;
        return 1;
    }
    return 0;
}

AdmFBConfig** admChooseFBConfigi(AdmDevice* device, int, const int* attributes, int max, int* count) {
    if (count)
        *count = 0;
    if (!device || !owns(state().devices, device) || max <= 0)
        return nullptr;
    std::vector<EGLint> wanted = {
        EGL_SURFACE_TYPE,    device->offscreen ? EGL_PBUFFER_BIT : (EGL_WINDOW_BIT | EGL_PBUFFER_BIT),
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE,        attribute(attributes, ADM_FB_RED_SIZE, 8),
        EGL_GREEN_SIZE,      attribute(attributes, ADM_FB_GREEN_SIZE, 8),
        EGL_BLUE_SIZE,       attribute(attributes, ADM_FB_BLUE_SIZE, 8),
        EGL_ALPHA_SIZE,      attribute(attributes, ADM_FB_ALPHA_SIZE, 0),
        EGL_DEPTH_SIZE,      attribute(attributes, ADM_FB_DEPTH_SIZE, 0),
        EGL_STENCIL_SIZE,    attribute(attributes, ADM_FB_STENCIL_SIZE, 0),
    };
    if (hasAttribute(attributes, ADM_FB_SAMPLE_BUFFERS) &&
        attribute(attributes, ADM_FB_SAMPLE_BUFFERS, 0) > 0) {
        wanted.insert(wanted.end(),
                      {EGL_SAMPLE_BUFFERS, 1, EGL_SAMPLES, attribute(attributes, ADM_FB_SAMPLES, 1)});
    }
    wanted.push_back(EGL_NONE);
    std::vector<EGLConfig> configs(size_t(max), nullptr);
    EGLint found = 0;
    if (!eglChooseConfig(device->display, wanted.data(), configs.data(), max, &found) || found <= 0)
        return nullptr;
    std::vector<AdmFBConfig*> list;
    for (EGLint i = 0; i < found; ++i) {
        auto config = std::make_unique<AdmFBConfig>();
        config->config = configs[size_t(i)];
        list.push_back(config.get());
        device->fbConfigs.push_back(std::move(config));
    }
    if (count)
        *count = found;
    list.push_back(nullptr);
    device->fbLists.push_back(std::move(list));
    return device->fbLists.back().data();
}

AdmScreen* admCreateScreeni(AdmDevice* device, const int* attributes) {
    AdmState& s = state();
    if (!device || !owns(s.devices, device))
        return nullptr;
    auto screen = std::make_unique<AdmScreen>();
    screen->device = device;
    screen->width = attribute(attributes, ADM_MODE_WIDTH, 640);
    screen->height = attribute(attributes, ADM_MODE_HEIGHT, 480);
    if (screen->width <= 0 || screen->height <= 0)
        return nullptr;
    s.screens.push_back(std::move(screen));
    return s.screens.back().get();
}

AdmGraphicsContext* admCreateGraphicsContext(AdmDevice* device, AdmFBConfig* config, AdmScreen*,
                                             AdmGraphicsContext* share) {
    AdmState& s = state();
    if (!device || !config || !owns(s.devices, device))
        return nullptr;
    if (!eglBindAPI(EGL_OPENGL_API))
        return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext shared = share && owns(s.contexts, share) ? share->context : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(device->display, config->config, shared, attributes);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    auto made = std::make_unique<AdmGraphicsContext>();
    made->device = device;
    made->context = context;
    s.contexts.push_back(std::move(made));
    return s.contexts.back().get();
}

AdmWindow* admCreateWindowi(AdmDevice* device, AdmScreen* screen, AdmFBConfig* config,
                            const int* attributes) {
    AdmState& s = state();
    if (!device || !config || !owns(s.devices, device))
        return nullptr;
    auto window = std::make_unique<AdmWindow>();
    window->device = device;
    window->screen = screen;
    window->width = attribute(attributes, ADM_WINDOW_WIDTH, screen ? screen->width : 640);
    window->height = attribute(attributes, ADM_WINDOW_HEIGHT, screen ? screen->height : 480);
    if (window->width <= 0 || window->height <= 0)
        return nullptr;
    if (!device->offscreen && device->x11) {
        Display* x = device->x11;
        EGLint visualId = 0;
        eglGetConfigAttrib(device->display, config->config, EGL_NATIVE_VISUAL_ID, &visualId);
        XVisualInfo pattern{};
        pattern.visualid = static_cast<VisualID>(visualId);
        int matches = 0;
        XVisualInfo* visual = XGetVisualInfo(x, VisualIDMask, &pattern, &matches);
        const int screenNumber = DefaultScreen(x);
        ::Window root = RootWindow(x, screenNumber);
        XSetWindowAttributes set{};
        unsigned long mask = CWBackPixel | CWBorderPixel | CWEventMask;
        set.background_pixel = BlackPixel(x, screenNumber);
        set.border_pixel = 0;
        set.event_mask = StructureNotifyMask | ExposureMask;
        if (visual) {
            set.colormap = XCreateColormap(x, root, visual->visual, AllocNone);
            mask |= CWColormap;
        }
        window->x11Window = XCreateWindow(
            x, root, attribute(attributes, ADM_WINDOW_X, 0), attribute(attributes, ADM_WINDOW_Y, 0),
            unsigned(window->width), unsigned(window->height), 0, visual ? visual->depth : CopyFromParent,
            InputOutput, visual ? visual->visual : CopyFromParent, mask, &set);
        if (visual)
            XFree(visual);
        if (!window->x11Window)
            return nullptr;
        XStoreName(x, window->x11Window, "display");
        // The window manager's close button sends a message instead of destroying the window.
        window->deleteAtom = XInternAtom(x, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(x, window->x11Window, &window->deleteAtom, 1);
        window->surface = eglCreateWindowSurface(
            device->display, config->config, static_cast<EGLNativeWindowType>(window->x11Window), nullptr);
        window->offscreen = false;
    } else {
        const EGLint size[] = {EGL_WIDTH, window->width, EGL_HEIGHT, window->height, EGL_NONE};
        window->surface = eglCreatePbufferSurface(device->display, config->config, size);
        window->offscreen = true;
    }
    if (window->surface == EGL_NO_SURFACE) {
        if (window->x11Window)
            XDestroyWindow(device->x11, window->x11Window);
        return nullptr;
    }
    s.windows.push_back(std::move(window));
    return s.windows.back().get();
}

int admDisplayScreen(AdmScreen* screen, AdmModeConfig* mode) {
    AdmState& s = state();
    if (!screen || !mode || !owns(s.screens, screen))
        return 0;
    screen->shown = mode;
    s.refreshMilliHertz = mode->mode.refreshMilliHertz;
    for (auto& window : s.windows)
        if (window->screen == screen && window->x11Window && window->device->x11) {
            XMapWindow(window->device->x11, window->x11Window);
            XFlush(window->device->x11);
        }
    return 1;
}

int admMakeContextCurrent(AdmGraphicsContext* context, AdmWindow* draw, AdmWindow* read) {
    AdmState& s = state();
    if (!context || !owns(s.contexts, context))
        return 0;
    if ((draw && !owns(s.windows, draw)) || (read && !owns(s.windows, read)))
        return 0;
    EGLSurface d = draw ? draw->surface : EGL_NO_SURFACE;
    EGLSurface r = read ? read->surface : EGL_NO_SURFACE;
    if (!eglMakeCurrent(context->device->display, d, r, context->context))
        return 0;
    s.currentWindow = draw;
    return 1;
}

int admSwapInterval(int interval) {
    AdmState& s = state();
    if (interval < 0)
        return 0;
    s.swapInterval = interval;
    s.eglPacing = false;
    if (s.currentWindow && !s.currentWindow->offscreen)
        s.eglPacing = eglSwapInterval(s.currentWindow->device->display, interval) == EGL_TRUE && interval > 0;
    s.nextSwap = timespec{};
    return 1;
}

int admSwapBuffers(AdmWindow* window) {
    AdmState& s = state();
    if (!window || !owns(s.windows, window))
        return 0;
    paceSwap();
    ++s.swapCount;
    if (window->offscreen) {
        // A pbuffer has no back buffer to present; finishing the frame is
        // what a swap guarantees.
        return 1;
    }
    return eglSwapBuffers(window->device->display, window->surface) == EGL_TRUE ? 1 : 0;
}

int admCursorAttribi(AdmDevice* device, int, const int* attributes) {
    if (!device || !owns(state().devices, device))
        return 0;
    if (!device->x11 || attribute(attributes, ADM_CURSOR_VISIBLE, 1) != 0)
        return 1;
    // An empty cursor on every window of the device.
    Display* x = device->x11;
    static const char empty[8] = {};
    for (auto& window : state().windows) {
        if (window->device != device || !window->x11Window)
            continue;
        Pixmap blank = XCreateBitmapFromData(x, window->x11Window, empty, 8, 8);
        XColor black{};
        Cursor cursor = XCreatePixmapCursor(x, blank, blank, &black, &black, 0, 0);
        XDefineCursor(x, window->x11Window, cursor);
        XFreeCursor(x, cursor);
        XFreePixmap(x, blank);
    }
    return 1;
}

void* admGetProcAddress(const char* name) {
    return name ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}

void* admAllocateMemory(int size, float, float, float) {
    if (size <= 0)
        return nullptr;
    // The GPU of this board reads system memory.
    const size_t bytes = (size_t(size) + 31) & ~size_t(31);
    return std::aligned_alloc(32, bytes);
}

void admFreeMemory(void* memory) {
    std::free(memory);
}

void admSetModeTable(const AdmModeEntry* modes, int count) {
    AdmState& s = state();
    if (!modes || count <= 0)
        s.modeTable.assign(std::begin(kBuiltInModes), std::end(kBuiltInModes));
    else
        s.modeTable.assign(modes, modes + count);
}

void admSetSurfaceKind(AdmSurfaceKind kind) {
    state().surfaceKind = kind;
}

bool admIsOffscreen() {
    return !state().currentWindow || state().currentWindow->offscreen;
}

bool admCloseRequested() {
    bool requested = false;
    for (auto& window : state().windows) {
        Display* x = window->device ? window->device->x11 : nullptr;
        if (!window->x11Window || !x)
            continue;
        while (XPending(x) > 0) {
            XEvent event{};
            XNextEvent(x, &event);
            if (event.xany.window != window->x11Window)
                continue;
            if ((event.type == ClientMessage && Atom(event.xclient.data.l[0]) == window->deleteAtom) ||
                event.type == DestroyNotify)
                window->closeRequested = true;
        }
        requested = requested || window->closeRequested;
    }
    return requested;
}

unsigned long admGetSwapCount() {
    return state().swapCount;
}
