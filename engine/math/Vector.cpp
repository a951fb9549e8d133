#include <algorithm>

#include "engine/math/FloatText.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace tamo::engine {

std::string Vector2::ToString() const { return FloatTuple({x, y}); }

std::string Vector3::ToString() const { return FloatTuple({x, y, z}); }

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta)
{
    const Vector3 diff = target - current;
    const float sqr = diff.SqrMagnitude();
    if (sqr == 0 || (maxDelta >= 0 && sqr <= maxDelta * maxDelta)) return target;
    return current + diff / diff.Magnitude() * maxDelta;
}

float Vector3::Angle(Vector3 a, Vector3 b)
{
    const double denom = std::sqrt(static_cast<double>(a.SqrMagnitude()) * b.SqrMagnitude());
    if (denom < 1e-15) return 0;
    const double cosine = std::clamp(static_cast<double>(Dot(a, b)) / denom, -1.0, 1.0);
    return static_cast<float>(std::acos(cosine)) * Mathf::Rad2Deg;
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 normal)
{
    const float sqr = normal.SqrMagnitude();
    if (sqr < Mathf::Epsilon) return v;
    return v - normal * (Dot(v, normal) / sqr);
}

} // namespace tamo::engine
