-- The program's display size and start-up switches. Read as data: nothing in
-- this file is run as code (no function, call or loop is accepted), so every
-- value is a plain number.

-- Back-buffer size in pixels (640 x 480 when missing or not positive).
SCREEN_XSIZE = 640
SCREEN_YSIZE = 480

-- The car slot drawn invisible (0 none).
INVISIBLE_CAR = 0

-- Switches read through VariableGet("NAME"): a number other than 0 is on.
VARIABLE = {
    ["SCREEN-SHOT"] = 0,   -- the pad's screen-shot button saves k3v9_NNN.png
    ["VSYNC"] = 1,         -- wait for the display's vertical sync
    ["STREAM-STOP"] = 0,   -- no music streams
    ["JAMMA"] = 0,         -- in debug start, use the JVS I/O board as well
    ["DRAWPRIMITIVE"] = 0, -- the batch of debug primitives
}
