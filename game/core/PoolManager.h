#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "game/core/PoolObjectSettings.h"

namespace tamo::engine {
class ComponentTypes;
class Runtime;
struct ContentTemplate;
}  // namespace tamo::engine

namespace tamo {

class PooledObject;

// One authored pool: a named pool (type), or a template to pool for the network.
struct PoolTemplate {
  std::string type;
  engine::AssetRef template_;         // authored as "template"
  int objectsToPreSpawnInBattle = 0;  // idle stock made when a match scene loads
};

// The device's one long-lived pool manager. It keeps pools named by a type string, pools
// made on demand per template, and pools of networked templates keyed by asset id, which
// it also serves to the network client as the spawner of those templates. Handed-out
// objects appear after their appearance time (at the earliest on the next frame) and may
// go back by themselves; a match scene's load refills the authored stock a second later.
class PoolManager : public engine::Behaviour {
 public:
  // One pooled instance.
  struct PoolObject {
    engine::Ref<engine::SceneObject> _object;
    engine::Ref<PooledObject> objectScript;
    std::optional<PoolObjectSettings> objectSettings;  // none while idle
    std::string type;
  };

  // One pool and its three lists: out and active, out and waiting to appear, stored.
  class TypePoolManager {
   public:
    TypePoolManager(PoolManager& manager, std::string typeName, PoolTemplate poolTemplate);

    engine::Ref<engine::SceneObject> defaultParent;
    std::string typeName;
    PoolTemplate poolTemplateToUse;

    // Takes an idle instance (a new one when none is left), stamps and keeps the settings
    // and puts it on the waiting list, still inactive. Null when no instance can be made.
    engine::SceneObject* HandOut(PoolObjectSettings settings);
    // Takes an instance and activates it at once, placed at `position` and `rotation`.
    engine::SceneObject* HandOutNow(engine::Vector3 position, engine::Quaternion rotation);
    // Activates every waiting entry that is due at game time `now`.
    void ActivateDue(double now);
    // From the active list back to the idle list; logs when the object is not out.
    void Return(engine::SceneObject* objectToReturn);
    void ReturnAll();
    void Clear();
    // Makes new idle instances up to the authored stock, plus one.
    void PreFill();

    const std::vector<PoolObject>& ActivePool() const { return _activePool; }
    const std::vector<PoolObject>& WaitingForActivationPool() const { return _waitingForActivationPool; }
    const std::vector<PoolObject>& IdlePool() const { return _idlePool; }

   private:
    bool CreateIdle();
    std::optional<PoolObject> Take();
    void Activate(PoolObject& entry);
    void Deactivate(PoolObject& entry);
    void AddActive(PoolObject entry);
    engine::SceneObject& DefaultParent();

    PoolManager& _manager;
    std::vector<PoolObject> _activePool;
    std::unordered_map<std::uint64_t, size_t> _activeAt;  // object id -> place in _activePool
    std::vector<PoolObject> _waitingForActivationPool;
    std::vector<PoolObject> _idlePool;
  };

  // Authored.
  std::vector<PoolTemplate> poolTemplateList;
  std::vector<PoolTemplate> poolNetworkTemplateList;

  static PoolManager* Instance();
  static PoolManager* Instance(engine::Runtime& runtime);

  engine::SceneObject* GetPooledObject(const std::string& type);
  engine::SceneObject* GetPooledObject(const std::string& type, PoolObjectSettings settings);
  engine::SceneObject* GetPooledObject(const engine::AssetRef& templateToUse, PoolObjectSettings settings);
  // The network client's spawner of a pooled template.
  engine::SceneObject* GetNetworkedPooledObject(engine::Vector3 position, const std::string& assetId,
                                                engine::Quaternion rotation = engine::Quaternion::Identity());
  // True when such a pool exists, whether or not the object was out of it.
  bool ReturnObjectToPool(const std::string& type, engine::SceneObject* objectToReturn);
  bool ReturnObjectToPool(const engine::AssetRef& templateToUse, engine::SceneObject* objectToReturn);
  // The network client's unspawner of a pooled template.
  void ReturnNetworkedObjectToPool(engine::SceneObject* objectToReturn);
  void ReturnAllObjectsToPools();
  void ClearAllPools();
  // Gives every pool with an authored stock that many idle objects, plus one.
  void PreFillPools();
  // Back to its pool when it is a pooled object of a live manager; destroyed otherwise.
  static void ReturnObjectToPoolOrDestroyIt(engine::SceneObject* object);

  // Lookups for tooling and tests; null when there is no such pool.
  TypePoolManager* NamedPool(const std::string& type);
  TypePoolManager* TemplatePool(const std::string& templateAddress);
  TypePoolManager* NetworkedPool(const std::string& assetId);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  TypePoolManager& AddPool(std::string typeName, PoolTemplate poolTemplate);
  void CreateNamedPools();
  void CreateNetworkedPools();
  void OnSceneLoaded();
  // Pool problems are plain information lines of the device's log.
  void Info(const std::string& text);

  std::map<std::string, TypePoolManager*> poolTypeManagerDictionary;
  std::map<std::string, TypePoolManager*> poolTemplateManagerDictionary;       // by template address
  std::map<std::string, TypePoolManager*> networkedPoolTypeManagerDictionary;  // by asset id
  std::vector<std::unique_ptr<TypePoolManager>> activePoolManagers;            // creation order
  std::vector<std::string> _registeredAssetIds;  // spawn handlers this manager registered
  int _sceneListener = 0;
  bool _isInstance = false;
};

// Names the pool manager and the pooled object for content: "PoolManager"
// (poolTemplateList, poolNetworkTemplateList) and "PooledObject" (backToPoolTimeOverride).
void RegisterPoolComponents(engine::ComponentTypes& types);

}  // namespace tamo
