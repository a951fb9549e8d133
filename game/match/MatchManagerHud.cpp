/*
 * Looks up the MatchHud among the services of the given runtime.
 */
#include "game/match/MatchManagerHud.h"

#include "engine/core/Runtime.h"

namespace tamo {

MatchHud& MatchHud::Of(engine::Runtime& runtime) { return runtime.GetServices().Get<MatchHud>(); }

}  // namespace tamo
