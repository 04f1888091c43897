#pragma once

// The engine's own settings, asked for in one place. The program hands over
// what its settings say before the engine starts; whatever it leaves unset
// falls back to the environment, so tools and tests run with the engine's
// defaults unless they set a value themselves.
//
//   setting        set by the program    else the environment   else
//   engine path    setEnginePath()       KV_ROOT                none (empty)
//   plug-in folder setPluginFolder()     ARCADE_PLUGIN_DIR      none (empty): the plug-in
//                                                               helper then takes its own default
//
// Knows no engine type; safe to ask from any thread.

#include <string>
#include <string_view>

namespace Zuz::Core {

class kvEngineSettings {
public:
    static constexpr const char* kEnginePathVariable = "KV_ROOT";
    static constexpr const char* kPluginFolderVariable = "ARCADE_PLUGIN_DIR";

    // The folder of the engine's ini file and of its relative repositories;
    // empty when neither the program nor the environment names one.
    static std::string enginePath();
    // The only folder plug-ins load from; empty when neither the program nor
    // the environment names one.
    static std::string pluginFolder();

    // What the program sets wins over the environment, also when it is empty.
    static void setEnginePath(std::string_view path);
    static void setPluginFolder(std::string_view folder);
    // Forgets what was set: both settings follow the environment again.
    static void reset();
};

} // namespace Zuz::Core
