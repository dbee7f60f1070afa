#pragma once

// All maths types at once, for code that uses many of them.

#include "core/math/Axis.h"
#include "core/math/Color.h"
#include "core/math/Float16.h"
#include "core/math/IntPoint.h"
#include "core/math/LinearColor.h"
#include "core/math/MathUtility.h"
#include "core/math/Matrix.h"
#include "core/math/Plane.h"
#include "core/math/Quat.h"
#include "core/math/Random.h"
#include "core/math/RandomStream.h"
#include "core/math/RotationMatrix.h"
#include "core/math/Rotator.h"
#include "core/math/Transform.h"
#include "core/math/Vector.h"
#include "core/math/Vector2D.h"
