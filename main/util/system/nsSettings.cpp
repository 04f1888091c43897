#include "main/util/system/nsSettings.h"

#include <cstdlib>

namespace nsSettings {

std::string value(const char* name, std::string_view fallback) {
    const char* v = std::getenv(name);
    if (v && *v)
        return v;
    return std::string(fallback);
}

bool flag(const char* name, bool fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    const std::string s(v);
    return !(s == "0" || s == "no" || s == "off" || s == "false");
}

std::string dataDir() {
    return value("ARCADE_DATA_DIR", "data");
}
std::string storeRoot() {
    return value("ARCADE_STORE_ROOT", "/tmp/data");
}
std::string startupScript() {
    return value("ARCADE_STARTUP", "perl prepend-zub.pl");
}
std::string ttyForceFeedback() {
    return value("ARCADE_TTY_FFB", "/dev/ttyM1");
}
std::string ttyCard() {
    return value("ARCADE_TTY_CARD", "/dev/ttyM2");
}
std::string ttyJvs() {
    return value("ARCADE_TTY_JVS", "/dev/ttyM3");
}
std::string netInterface() {
    return value("ARCADE_NET_IF", "eth0");
}
bool netSetAddress() {
    return flag("ARCADE_NET_SET_ADDR", true);
}
std::string pluginDir() {
    return value("ARCADE_PLUGIN_DIR", "plugins");
}
std::string engineRoot() {
    return value("KV_ROOT", "");
}
std::string systemActionsMode() {
    return value("ARCADE_SYSTEM_ACTIONS", "");
}
std::string systemActionsLog() {
    return value("ARCADE_SYSTEM_ACTIONS_LOG", "");
}
std::string sudoProgram() {
    return value("ARCADE_SUDO", "sudo");
}
bool headless() {
    return flag("ARCADE_HEADLESS", false);
}
std::string inputScript() {
    return value("ARCADE_INPUT_SCRIPT", "");
}
std::string screenLog() {
    return value("ARCADE_SCREEN_LOG", "");
}
std::string shotsDir() {
    return value("ARCADE_SHOTS", "");
}

static std::string join(const std::string& base, std::string_view rel) {
    if (base.empty())
        return std::string(rel);
    if (base.back() == '/')
        return base + std::string(rel);
    return base + "/" + std::string(rel);
}

std::string dataPath(std::string_view relative) {
    return join(dataDir(), relative);
}
std::string storePath(std::string_view relative) {
    return join(storeRoot(), relative);
}

std::string secret(const char* name, std::string_view builtIn) {
    return value(name, builtIn);
}

} // namespace nsSettings
