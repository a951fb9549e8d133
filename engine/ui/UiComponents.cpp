/*
 * Binds the names used in authored content to component types and their members.
 * RegisterUiComponents makes one Register call per type and chains Field calls on the builder it
 * returns; RegisterLayout does the same for the layout types, with two lambdas for the fields they
 * share. Enum fields also carry a table from text to value, so a new enumerator needs a row there
 * before content can name it. The strings are part of the content format: renaming a C++ member is
 * harmless, while changing its string breaks templates that use it.
 */
#include "engine/ui/UiComponents.h"

#include "engine/content/ComponentTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/WorldFollower.h"

namespace tamo::engine {

namespace {

// Shared by the layout groups' childAlignment and the text alignment, so both spell the nine
// anchors alike. It is built during static initialisation, so registration must not run from a
// static initialiser in another source file.
const std::vector<std::pair<std::string, TextAnchor>> Anchors = {
    {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
    {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
    {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
    {"LowerRight", TextAnchor::LowerRight}};

void RegisterLayout(ComponentTypes& types) {
  // A generic lambda, because the builder's type may differ with the component registered. The
  // result of the chain is dropped and the builder itself returned, which relies on Field
  // recording in place instead of handing back a changed copy.
  auto padding = [](auto builder) {
    builder.Field("paddingLeft", &LayoutGroup::paddingLeft)
        .Field("paddingRight", &LayoutGroup::paddingRight)
        .Field("paddingTop", &LayoutGroup::paddingTop)
        .Field("paddingBottom", &LayoutGroup::paddingBottom)
        .Field("childAlignment", &LayoutGroup::childAlignment, Anchors);
    return builder;
  };
  // Adds the linear fields on top of the padding ones. It returns nothing, so what Field recorded
  // has to outlast the builder.
  auto linear = [&](auto builder) {
    padding(builder)
        .Field("spacing", &LinearLayoutGroup::spacing)
        .Field("childControlWidth", &LinearLayoutGroup::childControlWidth)
        .Field("childControlHeight", &LinearLayoutGroup::childControlHeight)
        .Field("childForceExpandWidth", &LinearLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &LinearLayoutGroup::childForceExpandHeight);
  };
  // Both directions share their whole field list; a field added to linear appears in the two of
  // them at once.
  linear(types.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup"));
  linear(types.Register<VerticalLayoutGroup>("VerticalLayoutGroup"));
  // The grid takes only the padding part, since its spacing is a member of its own and not the one
  // from LinearLayoutGroup.
  padding(types.Register<GridLayoutGroup>("GridLayoutGroup"))
      .Field("cellSize", &GridLayoutGroup::cellSize)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Field("constraint", &GridLayoutGroup::constraint,
             {{"Flexible", GridLayoutGroup::Constraint::Flexible},
              {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
              {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}})
      .Field("constraintCount", &GridLayoutGroup::constraintCount);
  // Not passed through padding: this type is registered with sizing fields only, and none of the
  // group fields.
  types.Register<LayoutElement>("LayoutElement")
      .Field("ignoreLayout", &LayoutElement::ignoreLayout)
      .Field("minWidth", &LayoutElement::minWidth)
      .Field("minHeight", &LayoutElement::minHeight)
      .Field("preferredWidth", &LayoutElement::preferredWidth)
      .Field("preferredHeight", &LayoutElement::preferredHeight)
      .Field("flexibleWidth", &LayoutElement::flexibleWidth)
      .Field("flexibleHeight", &LayoutElement::flexibleHeight);
}

}  // namespace

void RegisterUiComponents(ComponentTypes& types) {
  // CollectDrawOrder compares sortingLayer first and sortingOrder only within equal layers. The
  // render mode matters for input too, as RaycastAll skips graphics that sort with a WorldSpace
  // canvas.
  types.Register<Canvas>("Canvas")
      .Field("renderMode", &Canvas::renderMode,
             {{"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay},
              {"ScreenSpaceCamera", Canvas::RenderMode::ScreenSpaceCamera},
              {"WorldSpace", Canvas::RenderMode::WorldSpace}})
      .Field("sortingLayer", &Canvas::sortingLayer)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("overrideSorting", &Canvas::overrideSorting)
      .Field("scaleMode", &Canvas::scaleMode,
             {{"ConstantPixelSize", Canvas::ScaleMode::ConstantPixelSize},
              {"ScaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize},
              {"ConstantPhysicalSize", Canvas::ScaleMode::ConstantPhysicalSize}})
      .Field("scaleFactor", &Canvas::scaleFactor)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("referenceDpi", &Canvas::referenceDpi);
  // These values act on everything below the object: nested alphas multiply, so 0.5 inside 0.5
  // gives 0.25, and a flag switched off by one group can't be switched on again by a group further
  // down.
  types.Register<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  // RaycastAll tests pointers against this component, so a graphic on an object without it is
  // drawn but can't be hit.
  types.Register<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("anchoredPosition", &RectTransform::anchoredPosition);
  // For a graphic, enabled = false removes it from the draw order and so from raycasts as well,
  // while raycastTarget = false leaves it drawn and lets pointers through to what lies beneath.
  // The name fillAmount drops the underscore of its member, as isOn, value and text do further
  // down.
  types.Register<Image>("Image")
      .Field("color", &Image::color)
      .Field("fillAmount", &Image::_fillAmount)
      .Field("sprite", &Image::sprite)
      .Field("enabled", &Image::enabled)
      .Field("raycastTarget", &Image::raycastTarget)
      .Field("fillMethod", &Image::fillMethod,
             {{"Horizontal", Image::FillMethod::Horizontal},
              {"Vertical", Image::FillMethod::Vertical},
              {"Radial90", Image::FillMethod::Radial90},
              {"Radial180", Image::FillMethod::Radial180},
              {"Radial360", Image::FillMethod::Radial360}})
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise);
  // The alignment uses the same table as childAlignment, so a row changed in Anchors affects
  // labels and layout groups together.
  types.Register<Text>("Text")
      .Field("text", &Text::text)
      .Field("color", &Text::color)
      .Field("fontSize", &Text::fontSize)
      .Field("richText", &Text::richText)
      .Field("enabled", &Text::enabled)
      .Field("raycastTarget", &Text::raycastTarget)
      .Field("font", &Text::font)
      .Field("alignment", &Text::alignment, Anchors)
      .Field("wrap", &Text::wrap)
      .Field("lineSpacing", &Text::lineSpacing);
  RegisterLayout(types);
  types.Register<Button>("Button").Field("interactable", &Button::interactable);
  // The field sets _isOn directly, so listeners hear nothing of the authored state. Toggle::Awake
  // applies it to the graphic, which means the field must be filled in before Awake for the mark
  // to match. Toggle makes RegisterUiComponents a friend for this private member, so moving the
  // line into a helper function would not compile.
  types.Register<Toggle>("Toggle")
      .Field("interactable", &Toggle::interactable)
      .Field("isOn", &Toggle::_isOn)
      .Field("graphic", &Toggle::graphic);
  // The value is bound to _value itself, separately from minValue, maxValue and wholeNumbers.
  types.Register<Slider>("Slider")
      .Field("interactable", &Slider::interactable)
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("value", &Slider::_value)
      .Field("direction", &Slider::direction,
             {{"LeftToRight", Slider::Direction::LeftToRight},
              {"RightToLeft", Slider::Direction::RightToLeft},
              {"BottomToTop", Slider::Direction::BottomToTop},
              {"TopToBottom", Slider::Direction::TopToBottom}})
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect);
  // Authored text lands in _text, whereas typed text arrives from UiSystem::ProcessInput through
  // Insert.
  types.Register<InputField>("InputField")
      .Field("interactable", &InputField::interactable)
      .Field("text", &InputField::_text)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("contentType", &InputField::contentType,
             {{"Standard", InputField::ContentType::Standard},
              {"IntegerNumber", InputField::ContentType::IntegerNumber},
              {"DecimalNumber", InputField::ContentType::DecimalNumber},
              {"Alphanumeric", InputField::ContentType::Alphanumeric},
              {"Address", InputField::ContentType::Address}})
      .Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder);
  types.Register<WorldFollower>("WorldFollower")
      .Field("target", &WorldFollower::target)
      .Field("worldOffset", &WorldFollower::worldOffset);
}

}  // namespace tamo::engine
