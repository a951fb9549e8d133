/*
 * Routes requests for pooled objects to one pool each, found by type name, template address or
 * network asset id. Awake publishes a single manager per runtime and builds the authored pools,
 * while a pool for a bare template is added on its first request. activePoolManagers owns the
 * pools and the three dictionaries only point into it. Ordinary requests wait for Update to
 * activate them; networked ones are activated at once. Each scene load starts a delayed routine
 * that clears the pools and refills them if a match manager exists.
 */
#include "game/core/PoolManager.h"

#include <algorithm>
#include <typeindex>
#include <utility>

#include "engine/content/ContentLoader.h"
#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSession.h"
#include "engine/routines/Routine.h"
#include "game/core/PooledObject.h"
#include "game/match/MatchManager.h"

namespace tamo {

using engine::SceneObject;

namespace {

// Looks at the template's plan, so nothing has to be instantiated to find out. Only the first
// object counts: an identity further down does not make the template networked, and an empty plan
// is refused.
bool RootHasNetworkIdentity(const engine::ContentTemplate& source) {
  if (source.plan.objects.empty()) return false;
  const auto& components = source.plan.objects.front().components;
  return std::any_of(components.begin(), components.end(), [](const engine::PlannedComponent& component) {
    return component.type && component.type->Type() == std::type_index(typeid(engine::NetworkIdentity));
  });
}

// A second after a scene has loaded, its objects have settled: a match scene gets its
// authored stock fresh, a menu scene gets none.
engine::Routine RefillAfterSceneLoad(engine::Ref<PoolManager> manager) {
  co_await engine::Seconds(1);
  // Looked up only after the wait, since the manager may have been destroyed during that second.
  PoolManager* pools = manager.Get();
  if (!pools) co_return;
  pools->ClearAllPools();
  if (!MatchManager::Instance(pools->runtime())) co_return;
  pools->PreFillPools();
}

}  // namespace

PoolManager* PoolManager::Instance() { return engine::DeviceInstance<PoolManager>::Get(); }

PoolManager* PoolManager::Instance(engine::Runtime& runtime) {
  return engine::DeviceInstance<PoolManager>::Get(runtime);
}

void PoolManager::Awake() {
  PoolManager* existing = Instance(runtime());
  // A duplicate leaves with _isInstance still false. OnEnable, Update and OnDestroy test that
  // flag, so until it is gone it adds no listener, activates nothing and does not touch the
  // published instance.
  if (existing && existing != this) {
    runtime().Destroy(&Owner());
    return;
  }
  // Only a manager without a parent is kept by itself; one under a parent shares that parent's
  // lifetime.
  if (!Owner().Parent()) runtime().DontDestroyOnLoad(&Owner());
  engine::DeviceInstance<PoolManager>::Set(runtime(), this);
  _isInstance = true;
  if (poolTypeManagerDictionary.empty()) CreateNamedPools();
  if (networkedPoolTypeManagerDictionary.empty()) CreateNetworkedPools();
}

PoolManager::TypePoolManager& PoolManager::AddPool(std::string typeName, PoolTemplate poolTemplate) {
  // Each pool is allocated on its own, so the returned reference and the dictionaries' pointers
  // stay valid when this vector grows.
  activePoolManagers.push_back(
      std::make_unique<TypePoolManager>(*this, std::move(typeName), std::move(poolTemplate)));
  return *activePoolManagers.back();
}

void PoolManager::CreateNamedPools() {
  for (const PoolTemplate& entry : poolTemplateList) {
    // The first entry of a type wins: with two "Bullet" entries of stock 10 and 20, one pool with
    // stock 10 is made.
    if (!entry.template_.IsSet() || entry.type.empty() || poolTypeManagerDictionary.contains(entry.type))
      continue;
    poolTypeManagerDictionary[entry.type] = &AddPool(entry.type, entry);
  }
}

void PoolManager::Info(const std::string& text) { runtime().Log().Write(engine::LogType::Log, text); }

void PoolManager::CreateNetworkedPools() {
  // Without networked templates the network session is not asked for at all.
  if (poolNetworkTemplateList.empty()) return;
  engine::NetworkClient& client = engine::NetworkSession::Of(runtime()).Client();
  engine::Ref<PoolManager> self(this);
  for (const PoolTemplate& entry : poolNetworkTemplateList) {
    if (!entry.template_.IsSet()) continue;
    const engine::ContentTemplate* source = runtime().Content().LoadTemplate(entry.template_.address);
    if (!source) continue;  // the content loader has said why
    if (!RootHasNetworkIdentity(*source)) {
      Info("Pooled network template " + entry.template_.address + " has no NetworkIdentity");
      continue;
    }
    // Two entries can lead to the same asset id; the second is dropped so that one id has one pool
    // and one pair of handlers.
    if (networkedPoolTypeManagerDictionary.contains(source->assetId)) continue;
    // Keyed by asset id rather than address, because the id is what the client passes when
    // spawning and what a returned object's identity carries.
    networkedPoolTypeManagerDictionary[source->assetId] = &AddPool({}, entry);
    _registeredAssetIds.push_back(source->assetId);
    client.RegisterSpawnHandler(
        source->assetId,
        [self](const std::string& assetId, engine::Vector3 position,
               engine::Quaternion rotation) -> SceneObject* {
          // The handlers hold a reference that can go empty, not a raw pointer. With the manager
          // gone, spawning yields null and a despawned object is destroyed, as there is no pool to
          // take it.
          PoolManager* pools = self.Get();
          return pools ? pools->GetNetworkedPooledObject(position, assetId, rotation) : nullptr;
        },
        [self](SceneObject* object) {
          if (PoolManager* pools = self.Get())
            pools->ReturnNetworkedObjectToPool(object);
          else if (object)
            object->runtime().Destroy(object);
        });
  }
}

void PoolManager::OnEnable() {
  // Relies on Awake having run before, as that is where _isInstance is set.
  if (!_isInstance) return;
  engine::Ref<PoolManager> self(this);
  _sceneListener = runtime().Scenes().AddLoadedListener([self](const engine::Scene&, engine::LoadSceneMode) {
    if (PoolManager* pools = self.Get()) pools->OnSceneLoaded();
  });
}

void PoolManager::OnDisable() {
  if (_sceneListener) runtime().Scenes().RemoveListener(_sceneListener);
  // Zero means no listener, so disabling again does not remove the same id twice.
  _sceneListener = 0;
}

void PoolManager::OnSceneLoaded() {
  engine::RoutineOptions options;
  options.boundTo = engine::ObjectRef(&Owner());
  // Each load starts its own routine, so two loads within a second lead to two rounds of clearing
  // and refilling.
  runtime().Routines().Start(RefillAfterSceneLoad(engine::Ref<PoolManager>(this)), options);
}

void PoolManager::Update() {
  if (!_isInstance) return;
  // Read once, so all pools judge what is due against the same time. The size is read again on
  // each pass, so a pool added by an activation is visited in this same update.
  const double now = runtime().Clock().Time();
  // By index: an activation may make a new template pool.
  for (size_t i = 0; i < activePoolManagers.size(); ++i) activePoolManagers[i]->ActivateDue(now);
}

void PoolManager::OnDestroy() {
  if (!_isInstance) return;
  // The client must not ask a manager that is gone for these templates.
  if (engine::NetworkSession* session = engine::NetworkSession::Find(runtime()))
    for (const std::string& assetId : _registeredAssetIds) session->Client().UnregisterSpawnHandler(assetId);
  engine::DeviceInstance<PoolManager>::Clear(runtime(), this);
}

SceneObject* PoolManager::GetPooledObject(const std::string& type) { return GetPooledObject(type, {}); }

SceneObject* PoolManager::GetPooledObject(const std::string& type, PoolObjectSettings settings) {
  TypePoolManager* pool = NamedPool(type);
  if (!pool) {
    Info("Call to non existant type of Pool Manager with string: " + type);
    return nullptr;
  }
  return pool->HandOut(std::move(settings));
}

SceneObject* PoolManager::GetPooledObject(const engine::AssetRef& templateToUse,
                                          PoolObjectSettings settings) {
  if (!templateToUse.IsSet()) {
    Info("Call to PoolManager with null prefab!");
    return nullptr;
  }
  TypePoolManager* pool = TemplatePool(templateToUse.address);
  if (!pool) {
    // A pool made on demand has no type name and an authored stock of 0. It is stored by address,
    // so later requests with any reference to that address share it.
    pool = &AddPool({}, PoolTemplate{{}, templateToUse, 0});
    poolTemplateManagerDictionary[templateToUse.address] = pool;
  }
  return pool->HandOut(std::move(settings));
}

SceneObject* PoolManager::GetNetworkedPooledObject(engine::Vector3 position, const std::string& assetId,
                                                   engine::Quaternion rotation) {
  // Unlike the template overload, this creates no pool for an unknown id: only templates
  // registered in CreateNetworkedPools can be served.
  TypePoolManager* pool = NetworkedPool(assetId);
  if (!pool) {
    Info("Call to non existant type of Pool Manager!");
    return nullptr;
  }
  // Skips the waiting list, so the network client gets an object that is already placed and
  // active.
  SceneObject* object = pool->HandOutNow(position, rotation);
  if (!object) Info("Got null from pool!");
  return object;
}

bool PoolManager::ReturnObjectToPool(const std::string& type, SceneObject* objectToReturn) {
  TypePoolManager* pool = NamedPool(type);
  if (!pool) {
    Info("Call to non existant type of Pool Manager!");
    return false;
  }
  pool->Return(objectToReturn);
  return true;
}

bool PoolManager::ReturnObjectToPool(const engine::AssetRef& templateToUse, SceneObject* objectToReturn) {
  // The three kinds of pool have separate dictionaries, so give an object back by the kind of key
  // it was taken with. A template that is only in a named pool is not found here.
  TypePoolManager* pool = TemplatePool(templateToUse.address);
  if (!pool) {
    Info("Call to non existant type of Pool Manager!");
    return false;
  }
  pool->Return(objectToReturn);
  return true;
}

void PoolManager::ReturnNetworkedObjectToPool(SceneObject* objectToReturn) {
  if (!objectToReturn) return;
  // The object's own identity supplies the pool key. Null, or an object without an identity, is
  // passed over without a log line.
  auto* identity = objectToReturn->GetComponent<engine::NetworkIdentity>();
  if (!identity) return;
  TypePoolManager* pool = NetworkedPool(identity->AssetId());
  if (!pool) {
    Info("Call to non existant type of Pool Manager!");
    return;
  }
  pool->Return(objectToReturn);
}

void PoolManager::ReturnAllObjectsToPools() {
  // Named, template and networked pools share this list, so one loop reaches them all.
  for (size_t i = 0; i < activePoolManagers.size(); ++i) activePoolManagers[i]->ReturnAll();
}

void PoolManager::ClearAllPools() {
  for (size_t i = 0; i < activePoolManagers.size(); ++i) activePoolManagers[i]->Clear();
}

void PoolManager::PreFillPools() {
  // Adds to what is there; RefillAfterSceneLoad therefore clears the pools first to get a fresh
  // stock.
  for (size_t i = 0; i < activePoolManagers.size(); ++i) activePoolManagers[i]->PreFill();
}

void PoolManager::ReturnObjectToPoolOrDestroyIt(SceneObject* object) {
  if (!object) return;
  auto* script = object->GetComponent<PooledObject>();
  // The manager is looked up in the object's own runtime, not the current one. The script alone is
  // not enough: without a published manager there is no pool to go back to, and the object is
  // destroyed.
  if (Instance(object->runtime()) && script)
    script->ReturnPooledObjectBackToPool();
  else
    object->runtime().Destroy(object);
}

namespace {

template <class Map>
PoolManager::TypePoolManager* Lookup(const Map& map, const std::string& key) {
  // Uses find because operator[] would insert a null pool for an unknown key, and the contains
  // checks made when pools are created would then take that key as present.
  auto found = map.find(key);
  return found == map.end() ? nullptr : found->second;
}

}  // namespace

// The pointer stays owned by activePoolManagers, so callers must not delete it; the same holds for
// the two lookups below.
PoolManager::TypePoolManager* PoolManager::NamedPool(const std::string& type) {
  return Lookup(poolTypeManagerDictionary, type);
}

PoolManager::TypePoolManager* PoolManager::TemplatePool(const std::string& templateAddress) {
  return Lookup(poolTemplateManagerDictionary, templateAddress);
}

PoolManager::TypePoolManager* PoolManager::NetworkedPool(const std::string& assetId) {
  return Lookup(networkedPoolTypeManagerDictionary, assetId);
}

}  // namespace tamo
