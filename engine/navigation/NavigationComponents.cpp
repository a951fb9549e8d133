/*
 * Maps the names used in authored content onto the members of the three navigation components.
 */
#include "engine/navigation/NavigationComponents.h"

#include "engine/content/ComponentTypes.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/PathAgent.h"

namespace tamo::engine {

void RegisterNavigationComponents(ComponentTypes& types) {
  // The blob is marked required; the agents' fields below are not.
  types.Register<NavMeshData>("NavMeshData").Field("blob", &NavMeshData::blob).Required();

  using N = NavMeshAgent;
  types.Register<N>("NavMeshAgent")
      .Field("speed", &N::_speed)
      .Field("angularSpeed", &N::_angularSpeed)
      .Field("acceleration", &N::_acceleration)
      .Field("stoppingDistance", &N::_stoppingDistance)
      .Field("radius", &N::_radius)
      .Field("height", &N::_height)
      .Field("updatePosition", &N::_updatePosition)
      .Field("updateRotation", &N::_updateRotation);

  using P = PathAgent;
  // PathAgent names this function as a friend, which lets it take the addresses of private
  // members. The strings are what content spells and can differ from the member: enableRotation
  // sets _updateRotation. Changing a string breaks content that uses it.
  types.Register<P>("PathAgent")
      .Field("maxSpeed", &P::_maxSpeed)
      .Field("rotationSpeed", &P::_rotationSpeed)
      .Field("acceleration", &P::_acceleration)
      .Field("endReachedDistance", &P::_endReachedDistance)
      .Field("radius", &P::_radius)
      .Field("height", &P::_height)
      .Field("canMove", &P::_canMove)
      .Field("enableRotation", &P::_updateRotation);
}

}  // namespace tamo::engine
