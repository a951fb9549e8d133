/*
 * Records entity creations, destructions and component changes, then applies them to a world in
 * the order recorded. Create hands out a placeholder, numbered from 1, which later commands can
 * target before the entity exists; playback swaps in the real one.
 */
#include "engine/ecs/CommandBuffer.h"

namespace tamo::engine {

Entity PlaybackResult::Resolve(Entity entity) const {
  if (!CommandBuffer::IsPlaceholder(entity)) return entity;
  // Placeholder 1 is created[0]; a number beyond those created so far gives an empty entity.
  return entity.index <= created.size() ? created[entity.index - 1] : Entity{};
}

CommandBuffer::CommandBuffer() = default;
CommandBuffer::CommandBuffer(CommandBuffer&&) noexcept = default;
CommandBuffer& CommandBuffer::operator=(CommandBuffer&&) noexcept = default;
CommandBuffer::~CommandBuffer() = default;

Entity CommandBuffer::Create() {
  Push(Kind::Create, {}, nullptr);
  return {++_placeholders, 0};
}

void CommandBuffer::Destroy(Entity entity) { Push(Kind::Destroy, entity, nullptr); }

void CommandBuffer::Push(Kind kind, Entity target, std::unique_ptr<ComponentCommand> component) {
  _commands.push_back({kind, target, std::move(component)});
}

void CommandBuffer::Append(CommandBuffer&& other) {
  if (&other == this) return;
  const std::uint32_t offset = _placeholders;
  _commands.reserve(_commands.size() + other._commands.size());
  for (Command& command : other._commands) {
    // Shifted past this buffer's own placeholders: with three here, the other's number 2 becomes
    // 5.
    if (IsPlaceholder(command.target)) command.target.index += offset;
    _commands.push_back(std::move(command));
  }
  _placeholders += other._placeholders;
  other.Clear();
}

void CommandBuffer::Clear() {
  _commands.clear();
  _placeholders = 0;
}

PlaybackResult CommandBuffer::Playback(World& world) {
  PlaybackResult result;
  // A refused playback returns before Clear, so the commands stay recorded.
  if (!world.AllowStructural()) return result;
  result.created.reserve(_placeholders);
  for (Command& command : _commands) {
    if (command.kind == Kind::Create) {
      result.created.push_back(world.CreateEntity());
      ++result.applied;
      continue;
    }
    const Entity entity = result.Resolve(command.target);
    // An earlier command may have destroyed the target; the command is then counted as skipped and
    // playback goes on.
    if (!world.IsAlive(entity)) {
      ++result.skipped;
      continue;
    }
    if (command.kind == Kind::Destroy) world.DestroyEntity(entity);
    else command.component->Apply(world, entity);
    ++result.applied;
  }
  Clear();
  return result;
}

}  // namespace tamo::engine
