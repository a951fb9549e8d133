#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/ecs/Entity.h"
#include "engine/ecs/World.h"

namespace tamo::engine {

// What a playback did. `created` holds the entities the buffer's Creates made, in
// order; Resolve turns a placeholder into its entity.
struct PlaybackResult {
  std::vector<Entity> created;
  size_t applied = 0;
  size_t skipped = 0;  // commands whose entity was not alive when their turn came

  Entity Resolve(Entity entity) const;
};

// Structural changes recorded for later, during a pass over the world or on a worker.
// Create returns a placeholder (generation zero, never alive in any world) that later
// commands of the same buffer may target; it means nothing to other buffers or to the
// world, and placeholders stored inside component values are not translated.
// Playback applies the commands in the order they were recorded; a command whose
// entity died meanwhile (in the world or by an earlier command) is skipped.
class CommandBuffer {
 public:
  CommandBuffer();
  CommandBuffer(CommandBuffer&&) noexcept;
  CommandBuffer& operator=(CommandBuffer&&) noexcept;
  ~CommandBuffer();

  Entity Create();
  void Destroy(Entity entity);
  template <class T>
  void Add(Entity entity, T value) {
    Push(Kind::Component, entity, std::make_unique<AddCommand<T>>(std::move(value)));
  }
  template <class T>
  void Remove(Entity entity) {
    Push(Kind::Component, entity, std::make_unique<RemoveCommand<T>>());
  }

  // Moves the other buffer's commands after this one's, keeping its placeholders apart.
  void Append(CommandBuffer&& other);

  // Applies and clears the commands. Not allowed while the world is in a pass
  // (asserted; in release builds nothing is applied and the commands stay).
  PlaybackResult Playback(World& world);

  size_t Size() const { return _commands.size(); }
  bool Empty() const { return _commands.empty(); }
  void Clear();

  static bool IsPlaceholder(Entity entity) { return !entity.IsNull() && entity.generation == 0; }

 private:
  enum class Kind { Create, Destroy, Component };
  struct ComponentCommand {
    virtual ~ComponentCommand() = default;
    virtual void Apply(World& world, Entity entity) = 0;
  };
  template <class T>
  struct AddCommand final : ComponentCommand {
    explicit AddCommand(T v) : value(std::move(v)) {}
    void Apply(World& world, Entity entity) override { world.Add<T>(entity, std::move(value)); }
    T value;
  };
  template <class T>
  struct RemoveCommand final : ComponentCommand {
    void Apply(World& world, Entity entity) override { world.Remove<T>(entity); }
  };
  struct Command {
    Kind kind;
    Entity target;
    std::unique_ptr<ComponentCommand> component;
  };

  void Push(Kind kind, Entity target, std::unique_ptr<ComponentCommand> component);

  std::vector<Command> _commands;
  std::uint32_t _placeholders = 0;
};

}  // namespace tamo::engine
