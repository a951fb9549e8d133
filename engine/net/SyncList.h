/*
 * Keeps a vector in step across the network by replaying operations instead of resending the
 * items. A server-owned edit goes through Apply, which changes the items, queues the operation and
 * marks the member dirty; Write sends the queue and ClearChanges empties it. On a client, Read
 * decodes and checks a whole message before it queues a closure that changes the list, so a
 * refused message leaves the list as it was. A full state also says how many queued operations it
 * already includes, and the client skips that many from the deltas that follow.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/net/NetSerialize.h"
#include "engine/net/NetworkBehaviour.h"

namespace tamo::engine {

// The numeric values travel as the operation byte and ReadOp refuses codes above Clear, so Clear
// has to stay last and both ends need the same order.
enum class SyncListOp : std::uint8_t { Add, Insert, RemoveAt, Set, Clear };

// A replicated list. The server's operations reach each observing client in the order
// they were made and are applied there in that order, each with the callback
// (operation, index, old item, new item). A client first sees the whole list (no
// callbacks), then the operations made since.
//
//   SyncList<std::string> Rooms{this, &RoomManager::OnRoomsChanged};
template <NetValue T>
class SyncList final : public SyncMember {
 public:
  using Callback = std::function<void(SyncListOp op, std::size_t index, const T& oldItem, const T& newItem)>;
  static constexpr std::size_t kMaxItems = 65536;

  template <class C>
  explicit SyncList(C* owner) : SyncMember(owner) {}
  template <class C, class F>
  requires std::is_member_function_pointer_v<F> SyncList(C* owner, F callback) : SyncMember(owner) {
    _callback = [owner, callback](SyncListOp op, std::size_t index, const T& oldItem, const T& newItem) {
      std::invoke(callback, owner, op, index, oldItem, newItem);
    };
  }

  std::size_t Count() const { return _items.size(); }
  bool Empty() const { return _items.empty(); }
  const T& operator[](std::size_t index) const { return _items[index]; }
  const std::vector<T>& Items() const { return _items; }
  auto begin() const { return _items.begin(); }
  auto end() const { return _items.end(); }
  void SetCallback(Callback callback) { _callback = std::move(callback); }

  void Add(T item) { Apply({SyncListOp::Add, _items.size(), std::move(item)}, true); }
  // Out-of-range indices are ignored (index == Count() inserts at the end).
  void Insert(std::size_t index, T item) {
    if (index <= _items.size()) Apply({SyncListOp::Insert, index, std::move(item)}, true);
  }
  void RemoveAt(std::size_t index) {
    if (index < _items.size()) Apply({SyncListOp::RemoveAt, index, T{}}, true);
  }
  void Set(std::size_t index, T item) {
    if (index < _items.size()) Apply({SyncListOp::Set, index, std::move(item)}, true);
  }
  void Clear() { Apply({SyncListOp::Clear, 0, T{}}, true); }

  void Write(NetWriter& writer, bool initial) override {
    if (initial) {
      std::uint64_t count = _items.size();
      writer.Packed(count);
      for (T item : _items) SerializeValue(writer, item);
      // Operations already in the list that the next delta will carry again.
      std::uint64_t ahead = _pending.size();
      // With [a, b] held and the Add of b still queued this sends 1; the client then drops that
      // Add from the next delta instead of ending with [a, b, b].
      writer.Packed(ahead);
      return;
    }
    std::uint64_t count = _pending.size();
    writer.Packed(count);
    for (Operation& op : _pending) WriteOp(writer, op);
  }

  bool Read(NetReader& reader, bool initial, PendingChanges& changes) override {
    std::uint64_t count = 0;
    if (!reader.Packed(count)) return false;
    // Checked before the vectors are sized, so a message of a few bytes cannot claim a large count
    // and make the client allocate for it.
    if (count > kMaxItems || count > reader.Remaining()) return reader.Fail("list count over its limit");
    if (initial) {
      std::vector<T> items(static_cast<std::size_t>(count));
      for (T& item : items)
        if (!SerializeValue(reader, item)) return false;
      std::uint64_t ahead = 0;
      if (!reader.Packed(ahead)) return false;
      if (ahead > kMaxItems) return reader.Fail("list count over its limit");
      changes.push_back([this, items = std::move(items), ahead]() mutable {
        _items = std::move(items);
        _skip = static_cast<std::size_t>(ahead);
      });
      return true;
    }
    std::vector<Operation> ops(static_cast<std::size_t>(count));
    // Checked against the list as it will be when they apply, skipped ones left out.
    std::size_t size = _items.size();
    // A local copy, because _skip itself may only move when the operations apply; a message
    // refused halfway must not use it up.
    std::size_t skip = _skip;
    for (Operation& op : ops) {
      if (!ReadOp(reader, op)) return false;
      if (skip > 0) {
        --skip;
        continue;
      }
      // With two items, RemoveAt 1 followed by Set 1 fails here: the removal leaves a size of 1
      // and Set needs an index below that.
      if (!Fits(op, size)) return reader.Fail("list operation index out of range");
      size = SizeAfter(op, size);
      if (size > kMaxItems) return reader.Fail("list count over its limit");
    }
    changes.push_back([this, ops = std::move(ops)]() mutable {
      for (Operation& op : ops) {
        if (_skip > 0) {
          --_skip;
          continue;
        }
        // Passing false keeps a received operation out of the pending queue and runs the callback
        // whenever one is set.
        Apply(std::move(op), false);
      }
    });
    return true;
  }

  // Has to come after the delta is written; an operation cleared earlier would be missing for
  // clients that already hold the first state.
  void ClearChanges() override { _pending.clear(); }

 private:
  struct Operation {
    SyncListOp op;
    std::size_t index;
    T item;
  };

  // Insert accepts an index equal to the size, which appends, while RemoveAt and Set need an
  // existing item.
  static bool Fits(const Operation& op, std::size_t size) {
    switch (op.op) {
      case SyncListOp::Add:
      case SyncListOp::Clear:
        return true;
      case SyncListOp::Insert:
        return op.index <= size;
      case SyncListOp::RemoveAt:
      case SyncListOp::Set:
        return op.index < size;
    }
    return false;
  }
  // Needs an operation that passed Fits: RemoveAt on a size of 0 would wrap around to the largest
  // size_t.
  static std::size_t SizeAfter(const Operation& op, std::size_t size) {
    switch (op.op) {
      case SyncListOp::Add:
      case SyncListOp::Insert:
        return size + 1;
      case SyncListOp::RemoveAt:
        return size - 1;
      case SyncListOp::Clear:
        return 0;
      case SyncListOp::Set:
        return size;
    }
    return size;
  }

  // Add sends no index because Apply works it out on the receiving side; RemoveAt and Clear send
  // no item.
  void WriteOp(NetWriter& writer, Operation& op) {
    std::uint8_t code = static_cast<std::uint8_t>(op.op);
    writer.Byte(code);
    if (op.op == SyncListOp::Insert || op.op == SyncListOp::RemoveAt || op.op == SyncListOp::Set) {
      std::uint64_t index = op.index;
      writer.Packed(index);
    }
    if (op.op == SyncListOp::Add || op.op == SyncListOp::Insert || op.op == SyncListOp::Set)
      SerializeValue(writer, op.item);
  }
  bool ReadOp(NetReader& reader, Operation& op) {
    std::uint8_t code = 0;
    if (!reader.Byte(code)) return false;
    if (code > static_cast<std::uint8_t>(SyncListOp::Clear)) return reader.Fail("unknown list operation");
    op.op = static_cast<SyncListOp>(code);
    op.index = 0;
    if (op.op == SyncListOp::Insert || op.op == SyncListOp::RemoveAt || op.op == SyncListOp::Set) {
      std::uint64_t index = 0;
      if (!reader.Packed(index)) return false;
      if (index > kMaxItems) return reader.Fail("list operation index out of range");
      op.index = static_cast<std::size_t>(index);
    }
    if (op.op == SyncListOp::Add || op.op == SyncListOp::Insert || op.op == SyncListOp::Set)
      return SerializeValue(reader, op.item);
    return true;
  }

  // Changes the list; on the server the operation is also recorded for the clients and,
  // on the host, reported to the callback as a client would see it.
  void Apply(Operation op, bool local) {
    // When ServerOwned() is false, a local edit changes this list alone, unrecorded and without a
    // callback.
    bool record = local && ServerOwned();
    bool notify = _callback && (local ? record && HostClientSees() : true);
    T oldItem{};
    switch (op.op) {
      case SyncListOp::Add:
        // Set here for both sides so that the callback reports the real position; ReadOp leaves a
        // received Add at index 0.
        op.index = _items.size();
        _items.push_back(op.item);
        break;
      case SyncListOp::Insert:
        _items.insert(_items.begin() + static_cast<std::ptrdiff_t>(op.index), op.item);
        break;
      case SyncListOp::RemoveAt:
        oldItem = _items[op.index];
        _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(op.index));
        break;
      case SyncListOp::Set:
        oldItem = _items[op.index];
        _items[op.index] = op.item;
        break;
      case SyncListOp::Clear:
        _items.clear();
        break;
    }
    // Queued before the callback runs, so an edit made inside the callback lands behind this one,
    // in the order the list changed.
    if (record) {
      _pending.push_back(op);
      SetDirty();
    }
    if (notify) _callback(op.op, op.index, oldItem, op.item);
  }

  std::vector<T> _items;
  std::vector<Operation> _pending;  // server: made since the last delta
  std::size_t _skip = 0;            // client: operations already in the first state
  Callback _callback;
};

}  // namespace tamo::engine
