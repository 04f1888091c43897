#pragma once
// Compiled-in tables of the card face (generated at build time).

// The print name of car number 0-45: the maker line, a carriage return, the model line.
extern const char* const g_cardCarPrintNames[46];
