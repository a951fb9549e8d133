/*
 * Draws a UUID through a reference to the caller's engine, so each call advances that engine.
 */
#include "engine/platform/Guid.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace tamo::engine {

std::string NewGuid(std::mt19937_64& rng) {
  boost::uuids::basic_random_generator<std::mt19937_64> generate(rng);
  return boost::uuids::to_string(generate());
}

}  // namespace tamo::engine
