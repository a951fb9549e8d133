#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "game/gui/GlobalGuiValues.h"

namespace tamo::UGUI {

class GuiManager;

// What windows and popups share: the authored header they are found by, the canvas they
// live on, whether they pause the match while open, and how often they were shown.
class GuiPanelBase : public engine::Behaviour {
 public:
  std::string myHeader;
  // Whether an open request for a showing panel still runs the opening steps again.
  bool allowMultiple = false;
  // Carried with the panel; nothing orders panels by them yet.
  Priorities myPriority = Priorities::NORMAL;
  Behaviors myBehavior = Behaviors::NORMAL;
  Canvases TargetCanvas = Canvases::WINDOW;
  int TimesSeen = 0;
  bool CausesPause = false;

  const std::string& Header() const { return myHeader; }
  Priorities Priority() const { return myPriority; }
  Behaviors Behavior() const { return myBehavior; }
  Canvases CanvasToSpawnTo() const { return TargetCanvas; }
  int TimesOpened() const { return TimesSeen; }

  // The content address this panel was built from; the manager copies the template from it.
  const std::string& TemplateAddress() const { return _templateAddress; }

  void OnEnable() override;
  void Start() override;

  virtual void Close() = 0;
  // Deactivates the panel's object, then destroys it.
  virtual void Destroy();

 private:
  friend class GuiManager;
  std::string _templateAddress;
};

// The root behaviour of every window template.
class GuiWindowBase : public GuiPanelBase {
 public:
  void Close() override;
};

// The root behaviour of every popup template; popups live on the popup canvas by default.
class GuiPopUpBase : public GuiPanelBase {
 public:
  GuiPopUpBase() { TargetCanvas = Canvases::POPUP; }
  void Close() override;
};

}  // namespace tamo::UGUI
