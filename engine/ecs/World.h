#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <concepts>
#include <memory>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "engine/ecs/ComponentPool.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/System.h"

namespace tamo::engine {

class CommandBuffer;

// The entities and components of one runtime, and the systems that run over them.
//
// Structural changes (CreateEntity, DestroyEntity, Add, Remove, CommandBuffer playback)
// are not allowed while an Each or ParallelEach runs: they would move the dense arrays
// under the pass. Record them in a CommandBuffer and play it back afterwards. A change
// made anyway trips an assert in debug builds; in release builds it is refused (Create
// gives a null entity, Destroy and Remove give false, Add gives a throw-away component
// that belongs to no entity) and counted in RefusedChanges. Component values may be
// changed freely through the references a pass hands out.
class World {
 public:
  // Entities per task of a parallel pass. A light per-entity function (the bullet
  // lifetime pass) costs about a nanosecond, so a task must be a few thousand entities
  // long before the scheduling stops showing; 4096 measured best at 100,000 bullets.
  static constexpr size_t kParallelGrain = 4096;

  World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  Entity CreateEntity();
  // Removes every component of the entity; false if it was not alive.
  bool DestroyEntity(Entity entity);
  bool IsAlive(Entity entity) const {
    return entity.index != 0 && entity.index < _slots.size() && _slots[entity.index].alive &&
           _slots[entity.index].generation == entity.generation;
  }
  size_t EntityCount() const { return _live; }

  // Gives the entity a T built from `args`, replacing the one it had. The entity must be
  // alive (asserted).
  template <class T, class... Args>
  T& Add(Entity entity, Args&&... args);
  template <class T>
  T* Get(Entity entity) const {
    ComponentPool<T>* pool = FindPool<T>();
    return pool ? pool->Find(entity) : nullptr;
  }
  template <class T>
  bool Has(Entity entity) const {
    ComponentPool<T>* pool = FindPool<T>();
    return pool && pool->Contains(entity);
  }
  template <class T>
  bool Remove(Entity entity);
  template <class T>
  size_t Count() const {
    ComponentPool<T>* pool = FindPool<T>();
    return pool ? pool->Size() : 0;
  }

  // Calls fn(Entity, Ts&...) for every entity that has all of Ts, walking the smallest
  // of their pools in its dense order. A type may be const-qualified to read only.
  template <class... Ts, class Fn>
  void Each(Fn&& fn);

  // Each over TBB workers, in chunks of `grain` entities. fn runs concurrently: it may
  // touch only the components of the entity it is given, and must not change the
  // world's structure.
  template <class... Ts, class Fn>
  void ParallelEach(Fn&& fn, size_t grain = kParallelGrain);
  // The same with fn(Entity, Ts&..., CommandBuffer&): each chunk records into its own
  // buffer, and the buffers are appended to `commands` in dense order, so the commands
  // come out as a single-threaded pass would record them, however the chunks were
  // scheduled. Play `commands` back after the pass.
  template <class... Ts, class Buffer, class Fn>
    requires std::same_as<Buffer, CommandBuffer>
  void ParallelEach(Buffer& commands, Fn&& fn, size_t grain = kParallelGrain);

  bool IsIterating() const { return _iterating.load(std::memory_order_relaxed) > 0; }
  // Structural changes refused so far (release builds; debug builds assert instead).
  size_t RefusedChanges() const { return _refused.load(std::memory_order_relaxed); }

  SystemGroup& Systems() { return _systems; }

 private:
  friend class CommandBuffer;
  struct Slot {
    std::uint32_t generation = 1;
    bool alive = false;
  };
  struct DiscardBase {
    virtual ~DiscardBase() = default;
  };
  template <class T>
  struct Discarded final : DiscardBase {
    template <class... Args>
    explicit Discarded(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
  };
  class IterationLock {
   public:
    explicit IterationLock(World& world) : _world(world) { _world._iterating.fetch_add(1); }
    ~IterationLock() {
      if (_world._iterating.fetch_sub(1) == 1) _world.ReleaseDiscarded();
    }
    IterationLock(const IterationLock&) = delete;
    IterationLock& operator=(const IterationLock&) = delete;

   private:
    World& _world;
  };
  template <class... Ts>
  using Pools = std::tuple<ComponentPool<std::remove_const_t<Ts>>*...>;

  // True when a structural change may go ahead; asserts and counts a refusal otherwise.
  bool AllowStructural();
  void KeepDiscarded(std::unique_ptr<DiscardBase> discarded);
  void ReleaseDiscarded();

  template <class T>
  ComponentPool<T>* FindPool() const {
    static_assert(std::is_same_v<T, std::decay_t<T>>, "component types are plain value types");
    auto it = _pools.find(std::type_index(typeid(T)));
    return it == _pools.end() ? nullptr : static_cast<ComponentPool<T>*>(it->second.get());
  }
  template <class T>
  ComponentPool<T>& PoolFor() {
    std::unique_ptr<PoolBase>& slot = _pools[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<ComponentPool<T>>();
    return static_cast<ComponentPool<T>&>(*slot);
  }
  template <class T, class... Args>
  T& Discard(Args&&... args) {
    auto holder = std::make_unique<Discarded<T>>(std::forward<Args>(args)...);
    T& value = holder->value;
    KeepDiscarded(std::move(holder));
    return value;
  }

  // The pool a pass walks: the smallest, or null when one of the types has no pool.
  template <class... Ts>
  static const PoolBase* Lead(const Pools<Ts...>& pools) {
    const PoolBase* lead = nullptr;
    bool missing = false;
    auto consider = [&](const PoolBase* pool) {
      if (!pool) missing = true;
      else if (!lead || pool->Size() < lead->Size()) lead = pool;
    };
    std::apply([&](auto*... pool) { (consider(pool), ...); }, pools);
    return missing ? nullptr : lead;
  }
  // Calls fn for the entity at `position` of the lead pool if it has every other type.
  template <class... Ts, class Fn, size_t... I, class... Extra>
  static void Visit(Fn& fn, const PoolBase* lead, std::uint32_t position, const Pools<Ts...>& pools,
                    std::index_sequence<I...>, Extra&... extra) {
    const Entity entity = lead->Entities()[position];
    if constexpr (sizeof...(Ts) == 1) {
      fn(entity, static_cast<Ts&>(std::get<I>(pools)->At(position))..., extra...);
    } else {
      // Stops at the first pool the entity is missing from.
      std::array<std::uint32_t, sizeof...(Ts)> at{};
      const bool inAll = ((at[I] = std::get<I>(pools) == lead ? position : std::get<I>(pools)->IndexOf(entity),
                           at[I] != PoolBase::kAbsent) &&
                          ...);
      if (inAll) fn(entity, static_cast<Ts&>(std::get<I>(pools)->At(at[I]))..., extra...);
    }
  }

  std::vector<Slot> _slots{Slot{}};  // slot 0 stands for null
  std::vector<std::uint32_t> _free;
  size_t _live = 0;
  std::unordered_map<std::type_index, std::unique_ptr<PoolBase>> _pools;
  std::atomic<int> _iterating{0};
  std::atomic<size_t> _refused{0};
  std::mutex _discardMutex;
  std::vector<std::unique_ptr<DiscardBase>> _discarded;
  // Last, so systems are torn down while the entities they may touch still exist.
  SystemGroup _systems{*this};
};

template <class T, class... Args>
T& World::Add(Entity entity, Args&&... args) {
  if (!AllowStructural()) return Discard<T>(std::forward<Args>(args)...);
  const bool alive = IsAlive(entity);
  assert(alive && "Add on an entity that is not alive");
  if (!alive) {
    _refused.fetch_add(1, std::memory_order_relaxed);
    return Discard<T>(std::forward<Args>(args)...);
  }
  ComponentPool<T>& pool = PoolFor<T>();
  if (T* existing = pool.Find(entity)) {
    *existing = T(std::forward<Args>(args)...);
    return *existing;
  }
  return pool.Emplace(entity, std::forward<Args>(args)...);
}

template <class T>
bool World::Remove(Entity entity) {
  if (!AllowStructural()) return false;
  ComponentPool<T>* pool = FindPool<T>();
  return pool && pool->Remove(entity);
}

template <class... Ts, class Fn>
void World::Each(Fn&& fn) {
  static_assert(sizeof...(Ts) > 0, "Each needs at least one component type");
  const Pools<Ts...> pools{FindPool<std::remove_const_t<Ts>>()...};
  const PoolBase* lead = Lead<Ts...>(pools);
  if (!lead) return;
  IterationLock lock(*this);
  const auto count = static_cast<std::uint32_t>(lead->Size());
  for (std::uint32_t i = 0; i < count; ++i) Visit<Ts...>(fn, lead, i, pools, std::index_sequence_for<Ts...>{});
}

template <class... Ts, class Fn>
void World::ParallelEach(Fn&& fn, size_t grain) {
  static_assert(sizeof...(Ts) > 0, "ParallelEach needs at least one component type");
  const Pools<Ts...> pools{FindPool<std::remove_const_t<Ts>>()...};
  const PoolBase* lead = Lead<Ts...>(pools);
  if (!lead) return;
  IterationLock lock(*this);
  tbb::parallel_for(tbb::blocked_range<size_t>(0, lead->Size(), std::max<size_t>(grain, 1)),
                    [&](const tbb::blocked_range<size_t>& range) {
                      for (size_t i = range.begin(); i != range.end(); ++i)
                        Visit<Ts...>(fn, lead, static_cast<std::uint32_t>(i), pools,
                                     std::index_sequence_for<Ts...>{});
                    });
}

template <class... Ts, class Buffer, class Fn>
  requires std::same_as<Buffer, CommandBuffer>
void World::ParallelEach(Buffer& commands, Fn&& fn, size_t grain) {
  static_assert(sizeof...(Ts) > 0, "ParallelEach needs at least one component type");
  const Pools<Ts...> pools{FindPool<std::remove_const_t<Ts>>()...};
  const PoolBase* lead = Lead<Ts...>(pools);
  if (!lead) return;
  IterationLock lock(*this);
  const size_t count = lead->Size();
  grain = std::max<size_t>(grain, 1);
  // Fixed chunks, one buffer each: what a chunk records does not depend on which
  // worker ran it or when.
  const size_t chunks = (count + grain - 1) / grain;
  std::vector<Buffer> recorded(chunks);
  auto runChunk = [&](size_t chunk) {
    Buffer& out = recorded[chunk];
    const size_t end = std::min(count, (chunk + 1) * grain);
    for (size_t i = chunk * grain; i < end; ++i)
      Visit<Ts...>(fn, lead, static_cast<std::uint32_t>(i), pools, std::index_sequence_for<Ts...>{}, out);
  };
  if (chunks == 1) runChunk(0);
  else tbb::parallel_for(size_t{0}, chunks, runChunk);
  for (Buffer& chunk : recorded) commands.Append(std::move(chunk));
}

}  // namespace tamo::engine
