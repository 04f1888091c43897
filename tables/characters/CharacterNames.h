#pragma once

// Story series and character names of the race configuration texts, in enumeration order.
extern const char* const gESeriesName[88];
extern const char* const gECharacterName[143];
