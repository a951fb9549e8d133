#pragma once

#include <initializer_list>
#include <string>

namespace tamo::engine {

// Appends the shortest text that reads back as exactly the same float.
void AppendFloat(std::string& out, float value);

// "(a, b, ...)" with each value in its shortest exact form.
std::string FloatTuple(std::initializer_list<float> values);

}  // namespace tamo::engine
