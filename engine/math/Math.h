#pragma once

// Everything of the math module in one include.
#include "engine/math/Color.h"
#include "engine/math/Ground.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
