#pragma once

// Sink of the on-screen debug figures; it draws nothing.
class clDebugStream {};
