// One pool of PoolManager: its instances and their moves between the three lists.
#include <utility>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "game/core/PoolManager.h"
#include "game/core/PooledObject.h"

namespace tamo {

using engine::SceneObject;

namespace {

// Whether the entry's object is still there to be used (not destroyed, nor on its way out).
bool Live(const PoolManager::PoolObject& entry) {
  SceneObject* object = entry._object.Get();
  return object && !object->IsDestroying();
}

// A networked object goes back only once it is off the network: the server takes its own off
// every client first (else a later hand-out's spawn would be taken for the old one, and the
// clients would keep showing it); a client's copy of an object the server still has waits
// for the server's removal (else the pool could hand the object out under a second id).
bool OffTheNetwork(engine::Runtime& runtime, SceneObject& object) {
  auto* identity = object.GetComponent<engine::NetworkIdentity>();
  if (!identity || identity->NetId() == 0) return true;
  if (!identity->IsServer()) return false;
  engine::NetworkSession::Of(runtime).Server().Unspawn(&object);
  return true;
}

}  // namespace

PoolManager::TypePoolManager::TypePoolManager(PoolManager& manager, std::string typeName_,
                                              PoolTemplate poolTemplate)
    : typeName(std::move(typeName_)), poolTemplateToUse(std::move(poolTemplate)), _manager(manager) {}

SceneObject& PoolManager::TypePoolManager::DefaultParent() {
  if (SceneObject* parent = defaultParent.Get()) return *parent;
  // Under the manager, so the stock lives (and goes) with it.
  const std::string base = typeName.empty() ? poolTemplateToUse.template_.address : typeName;
  SceneObject* parent = _manager.runtime().CreateObject(base + "_Parent", &_manager.Owner());
  defaultParent = parent;
  return *parent;
}

bool PoolManager::TypePoolManager::CreateIdle() {
  engine::Runtime& runtime = _manager.runtime();
  const engine::AssetRef& source = poolTemplateToUse.template_;
  if (!source.IsSet()) return false;
  const engine::ContentTemplate* loaded = runtime.Content().LoadTemplate(source.address);
  if (!loaded) return false;  // the content loader has said why
  SceneObject* object = runtime.Content().Instantiate(*loaded, &DefaultParent());
  if (!object) return false;
  auto* script = object->GetComponent<PooledObject>();
  if (!script) script = object->AddComponent<PooledObject>();
  if (typeName.empty())
    script->poolBaseTemplate = source;
  else
    script->poolTypeString = typeName;
  // A networked instance made here stands for the template on the wire.
  if (auto* identity = object->GetComponent<engine::NetworkIdentity>()) identity->assetId = loaded->assetId;
  PoolObject entry{object, script, std::nullopt, typeName};
  Deactivate(entry);
  _idlePool.push_back(std::move(entry));
  return true;
}

std::optional<PoolManager::PoolObject> PoolManager::TypePoolManager::Take() {
  while (!_idlePool.empty()) {
    PoolObject entry = std::move(_idlePool.back());
    _idlePool.pop_back();
    if (Live(entry)) return entry;  // a destroyed one is dropped on the way
  }
  if (!CreateIdle()) return std::nullopt;
  PoolObject entry = std::move(_idlePool.back());
  _idlePool.pop_back();
  return entry;
}

SceneObject* PoolManager::TypePoolManager::HandOut(PoolObjectSettings settings) {
  std::optional<PoolObject> entry = Take();
  if (!entry) return nullptr;
  settings.startTime = static_cast<float>(_manager.runtime().Clock().Time());
  entry->objectSettings = std::move(settings);
  SceneObject* object = entry->_object.Get();
  _waitingForActivationPool.push_back(std::move(*entry));
  return object;
}

SceneObject* PoolManager::TypePoolManager::HandOutNow(engine::Vector3 position, engine::Quaternion rotation) {
  std::optional<PoolObject> entry = Take();
  if (!entry) return nullptr;
  // A network object stands in the world by itself, as a clone of it would: under the
  // pool's parent every move of it would go through the parent's transform.
  entry->_object->SetParent(nullptr, false);
  PoolObjectSettings settings;
  settings.startTime = static_cast<float>(_manager.runtime().Clock().Time());
  settings.positionToSet = position;
  settings.rotationToSet = rotation;
  entry->objectSettings = std::move(settings);
  PoolObject activated = *entry;
  AddActive(std::move(*entry));
  Activate(activated);
  return activated._object.Get();
}

void PoolManager::TypePoolManager::ActivateDue(double now) {
  if (_waitingForActivationPool.empty()) return;
  std::vector<PoolObject> due;
  std::vector<PoolObject> waiting;
  waiting.reserve(_waitingForActivationPool.size());
  for (PoolObject& entry : _waitingForActivationPool) {
    if (!Live(entry)) continue;  // destroyed while it waited
    const PoolObjectSettings& settings = *entry.objectSettings;
    if (static_cast<double>(settings.startTime) + settings.appearanceTime - now < 0)
      due.push_back(std::move(entry));
    else
      waiting.push_back(std::move(entry));
  }
  _waitingForActivationPool = std::move(waiting);
  // The lists are settled before any object wakes: an activation may hand out or return.
  for (PoolObject& entry : due) AddActive(entry);
  for (PoolObject& entry : due) Activate(entry);
}

void PoolManager::TypePoolManager::Activate(PoolObject& entry) {
  SceneObject* object = entry._object.Get();
  if (!object) return;
  object->SetActive(true);
  if (!entry.objectSettings) return;
  const PoolObjectSettings& settings = *entry.objectSettings;
  SceneObject* parent = settings.parentToSet.Get();
  if (parent) object->SetParent(parent, true);
  engine::Transform& transform = object->GetTransform();
  if (!settings.setLocalPositionAndRotation) {
    transform.SetPositionAndRotation(settings.positionToSet, settings.rotationToSet);
  } else if (parent) {
    transform.SetLocalPosition(settings.positionToSet);
    transform.SetLocalRotation(settings.rotationToSet);
  }
  if (settings.actionToCallWhenActivated) settings.actionToCallWhenActivated();
  if (PooledObject* script = entry.objectScript.Get()) script->SetPoolSettings(settings);
}

void PoolManager::TypePoolManager::Deactivate(PoolObject& entry) {
  SceneObject* object = entry._object.Get();
  if (!object) {
    _manager.Info("_object was null!");
    return;
  }
  SceneObject& parent = DefaultParent();
  if (object->Parent() != &parent) object->SetParent(&parent, true);
  object->SetActive(false);
  entry.objectSettings.reset();
}

void PoolManager::TypePoolManager::AddActive(PoolObject entry) {
  _activeAt[entry._object.Id().Packed()] = _activePool.size();
  _activePool.push_back(std::move(entry));
}

void PoolManager::TypePoolManager::Return(SceneObject* objectToReturn) {
  if (!objectToReturn) return;
  auto found = _activeAt.find(objectToReturn->Id().Packed());
  if (found == _activeAt.end()) {
    _manager.Info("failed to get objectToReturn!");
    return;
  }
  if (!OffTheNetwork(_manager.runtime(), *objectToReturn)) {
    _manager.Info("The server still has " + objectToReturn->Name() + ": it goes back on its removal");
    return;
  }
  // Out of the active list in constant time: the last entry takes its place.
  const size_t at = found->second;
  _activeAt.erase(found);
  PoolObject entry = std::move(_activePool[at]);
  if (at + 1 != _activePool.size()) {
    _activePool[at] = std::move(_activePool.back());
    _activeAt[_activePool[at]._object.Id().Packed()] = at;
  }
  _activePool.pop_back();
  Deactivate(entry);
  _idlePool.push_back(std::move(entry));
}

void PoolManager::TypePoolManager::ReturnAll() {
  std::vector<PoolObject> out = std::exchange(_activePool, {});
  std::vector<PoolObject> waiting = std::exchange(_waitingForActivationPool, {});
  _activeAt.clear();
  out.insert(out.end(), std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.end()));
  for (PoolObject& entry : out) {
    if (!Live(entry)) continue;
    if (!OffTheNetwork(_manager.runtime(), *entry._object.Get())) {
      AddActive(std::move(entry));  // still the server's: it stays out
      continue;
    }
    Deactivate(entry);
    _idlePool.push_back(std::move(entry));
  }
}

void PoolManager::TypePoolManager::Clear() {
  engine::Runtime& runtime = _manager.runtime();
  _activeAt.clear();
  for (std::vector<PoolObject>* list : {&_activePool, &_waitingForActivationPool, &_idlePool})
    for (PoolObject& entry : std::exchange(*list, {}))
      if (SceneObject* object = entry._object.Get()) runtime.Destroy(object);
}

void PoolManager::TypePoolManager::PreFill() {
  const int stock = poolTemplateToUse.objectsToPreSpawnInBattle;
  if (stock <= 0 || _idlePool.size() >= static_cast<size_t>(stock)) return;
  for (int made = 0; made <= stock; ++made)
    if (!CreateIdle()) return;  // a template that cannot be made says so once
}

}  // namespace tamo
