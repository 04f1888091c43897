#pragma once
// One value of a course or screen description read through its getter global. The program's own
// description scripts give getters as functions, called with the numbers as arguments; a data
// record (which may hold no function) gives the same getter as a table, indexed by each number + 1
// in turn, or as a plain value when it takes no numbers. A getter that is missing, or a value of
// another type, reads as 0 or the empty string.
#include <initializer_list>
#include <string>

class clLuaObject;

namespace nsDescriptionGetter {

double number(clLuaObject& lua, const char* name, std::initializer_list<int> args = {});
std::string string(clLuaObject& lua, const char* name, std::initializer_list<int> args = {});

} // namespace nsDescriptionGetter
