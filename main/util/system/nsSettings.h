#pragma once
// Places, devices and built-in secrets of the cabinet, each with its cabinet
// default and an environment variable that overrides it, so that tests and
// development machines can run the program without the cabinet's layout.
//
//   variable             default                 what
//   ARCADE_DATA_DIR      data                    run-time data folder
//   ARCADE_STORE_ROOT    /tmp/data               operator settings, bookkeeping, cards, rankings, targets
//   ARCADE_CABINET_SERIAL 0-0                    the cabinet's serial number "<high>-<low>"
//   ARCADE_STARTUP       perl prepend-zub.pl     start-up script (program and its leading arguments)
//   ARCADE_TTY_FFB       /dev/ttyM1              force-feedback and lamp board
//   ARCADE_TTY_CARD      /dev/ttyM2              card reader-writer-printer
//   ARCADE_TTY_JVS       /dev/ttyM3              JVS I/O board
//   ARCADE_NET_IF        eth0                    network interface of the cabinet link
//   ARCADE_NET_SET_ADDR  1                       whether the program sets the cabinet's address
//   ARCADE_PLUGIN_DIR    plugins                 the only folder engine plug-ins load from
//   KV_ROOT              (none)                  folder where the engine looks for its ini file
//                                                after the working folder
//   ARCADE_SYSTEM_ACTIONS (by mode)              "real" runs clock/network/mount/stty programs,
//                                                "record" only records them; unset: record in
//                                                debug mode, real in cabinet use
//   ARCADE_SYSTEM_ACTIONS_LOG (none)             file the recording form appends each command to
//   ARCADE_SUDO          sudo                    program that runs privileged actions when not root
//   ARCADE_HEADLESS      0                       run the chain of screens without a window or
//                                                display pacing
//   ARCADE_INPUT_SCRIPT  (none)                  file of scripted inputs (frame number, switch
//                                                or exit code), one per line
//   ARCADE_SCREEN_LOG    (none)                  file that gets one line per screen entered
//                                                ("-" for standard output)
//   ARCADE_SHOTS         (none)                  folder that gets a PNG of the first frame drawn in
//                                                each screen entered ("<frame>-<screen>.png")
//
// Card secrets (ARCADE_CARD_*, ARCADE_PASS_*): see main/card/nsCardSecrets.h.
// Secrets (card keys, MAC keys, print-pass tables) are read through secret():
// their values are never logged or printed by this module.
#include <string>
#include <string_view>

namespace nsSettings {

// The value of the environment variable `name`, or `fallback` when it is unset or empty.
std::string value(const char* name, std::string_view fallback);
bool flag(const char* name, bool fallback);

std::string dataDir();
std::string storeRoot();
std::string startupScript();
std::string ttyForceFeedback();
std::string ttyCard();
std::string ttyJvs();
std::string netInterface();
bool netSetAddress();
std::string pluginDir();
std::string engineRoot();        // empty when none is named
std::string systemActionsMode(); // "real", "record" or empty
std::string systemActionsLog();
std::string sudoProgram();
bool headless();
std::string inputScript();
std::string screenLog();
std::string shotsDir();

// A path under the data folder / store root ("config.lua" -> "data/config.lua").
std::string dataPath(std::string_view relative);
std::string storePath(std::string_view relative);

// A built-in secret overridable by the environment variable `name`. The same
// call with the same name always yields the same bytes for the process.
std::string secret(const char* name, std::string_view builtIn);

} // namespace nsSettings
