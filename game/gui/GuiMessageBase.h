#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace tamo::UGUI {

// The root behaviour of every message template: a short text over everything, which a
// hide routine of the GUI manager removes after its duration.
class GuiMessageBase : public engine::Behaviour {
 public:
  std::string myHeader;
  std::string myContent;
  float myDuration = 5;  // seconds

  const std::string& Header() const { return myHeader; }
  void SetHeader(std::string header) { myHeader = std::move(header); }
  const std::string& Content() const { return myContent; }
  // Stores the text and shows it on the label, when there is one.
  void SetContent(std::string content);
  float Duration() const { return myDuration; }
  void SetDuration(float seconds) { myDuration = seconds; }

  const std::string& TemplateAddress() const { return _templateAddress; }

  void Awake() override;

 private:
  friend class GuiManager;
  engine::Ref<engine::Text> _myText;
  std::string _templateAddress;
};

}  // namespace tamo::UGUI
