#pragma once
// The game's own engine classes, in the engine's namespace: state attributes that feed shader
// programs (the world matrix of what is drawn, the eye position in world space, a scaled clock,
// water animation parameters) and the view-space shader processor. Scene files and shader
// definitions create them by class name; the game's code never does.
namespace Zuz {

// Registers the module's classes with the engine.
void libQuilletRuntime_arkRegister();
// The module's initialisation hook: marks the module initialised.
void _libQuilletRuntime_Init();
bool libQuilletRuntimeInitialised();

} // namespace Zuz
