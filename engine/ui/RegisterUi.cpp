/*
 * Binds the UI component classes, their enumerations and the font asset kind to names in a
 * TypeRegistry. Control runs straight down RegisterUiTypes: input types first, then the asset kind
 * and the enumerations, then the components, with a base entered before the types that name it
 * through Base. The helper templates add the members shared by a family, such as the Graphic or
 * Selectable types, to a concrete type's builder. Some members are bound as plain data through
 * member pointers, others through accessor functions. Nothing is kept here; the results go into
 * the registry passed in.
 */
#include "engine/ui/RegisterUi.h"

#include "engine/input/RegisterInput.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

template <class T>
void GraphicFields(TypeBuilder<T>& b) {
    // For a derived type such as RawImage, &T::color is a pointer to a member of the base that
    // declares it, not of RawImage. Naming the value type lets that pointer convert to a member of
    // T instead of having the type deduced from it. The template keyword is required because the
    // type of b depends on T.
    b.template Field<Color>("color", &T::color).template Field<bool>("raycastTarget", &T::raycastTarget);
}

template <class T>
void TextFields(TypeBuilder<T>& b) {
    GraphicFields(b);
    // "text" is bound as plain data, so a write through that name does not go through SetText. The
    // cast picks the SetText that takes a std::string and makes it a member pointer of T, also
    // when T inherits it.
    b.template Field<std::string>("text", &T::text)
        .template Field<std::shared_ptr<Font>>("font", &T::font)
        .template Field<int32_t>("fontSize", &T::fontSize)
        .template Field<TextAnchor>("alignment", &T::alignment)
        .Method("SetText", static_cast<void (T::*)(std::string)>(&T::SetText));
}

// Shared by Selectable and the four types registered on top of it, so a field added here reaches
// all five.
template <class T>
void SelectableFields(TypeBuilder<T>& b) {
    b.template Field<bool>("interactable", &T::interactable).template Field<Ref<Image>>("image", &T::image);
}

}  // namespace

void RegisterUiTypes(TypeRegistry& reg) {
    RegisterInputTypes(reg);
    reg.RegisterAssetKind<Font>("font", &Font::FromEntry);

    // Names are paired with values one by one, so renumbering or reordering the C++ enumerators
    // leaves the names intact. A new enumerator has no name in the registry until it gets a pair
    // here.
    reg.Enum<CanvasScaleMode>("CanvasScaleMode",
                              {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                               {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
    reg.Enum<CanvasScreenMatchMode>("CanvasScreenMatchMode",
                                    {{"MatchWidthOrHeight", CanvasScreenMatchMode::MatchWidthOrHeight},
                                     {"Expand", CanvasScreenMatchMode::Expand},
                                     {"Shrink", CanvasScreenMatchMode::Shrink}});
    reg.Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                        {"UpperCenter", TextAnchor::UpperCenter},
                                        {"UpperRight", TextAnchor::UpperRight},
                                        {"MiddleLeft", TextAnchor::MiddleLeft},
                                        {"MiddleCenter", TextAnchor::MiddleCenter},
                                        {"MiddleRight", TextAnchor::MiddleRight},
                                        {"LowerLeft", TextAnchor::LowerLeft},
                                        {"LowerCenter", TextAnchor::LowerCenter},
                                        {"LowerRight", TextAnchor::LowerRight}});
    reg.Enum<FillDirection>("FillDirection", {{"LeftToRight", FillDirection::LeftToRight},
                                              {"RightToLeft", FillDirection::RightToLeft},
                                              {"BottomToTop", FillDirection::BottomToTop},
                                              {"TopToBottom", FillDirection::TopToBottom}});

    // Layout fields go through accessors because the setters mark the layout as changed and, in a
    // built scene, move the object at once; reading anchoredPosition first takes in a direct move.
    // "size" is read-only since it is derived from the anchors, the parent and sizeDelta. SetSize
    // works backwards: with anchors 0 and 1 across a parent 800 wide, asking for 300 stores a
    // sizeDelta of 300 - 800 = -500.
    reg.Component<RectTransform>("RectTransform")
        .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
        .Property("anchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
        .ReadOnly("size", &RectTransform::Size)
        .Method("SetSize", &RectTransform::SetSize);

    // The scaling members can be plain fields: RectTransform::SyncRootCanvas compares them with
    // the values of its last layout, so a direct write is noticed there without a setter.
    reg.Component<Canvas>("Canvas")
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("uiScaleMode", &Canvas::uiScaleMode)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);

    {
        // The helpers take the builder by non-const reference, so it is held in a local; the
        // braces let each type reuse the name b.
        auto b = reg.Component<Graphic>("Graphic");
        GraphicFields(b);
    }
    {
        auto b = reg.Component<Image>("Image");
        // The link to the base does not replace the shared fields: derived types get both the Base
        // call and the helper call, bound to their own class.
        b.Base<Graphic>();
        GraphicFields(b);
        b.Field<std::shared_ptr<Sprite>>("sprite", &Image::sprite);
    }
    {
        auto b = reg.Component<RawImage>("RawImage");
        b.Base<Graphic>();
        GraphicFields(b);
        b.Field<std::shared_ptr<Texture>>("texture", &RawImage::texture);
    }
    {
        auto b = reg.Component<Text>("Text");
        b.Base<Graphic>();
        TextFields(b);
    }
    {
        auto b = reg.Component<RichText>("RichText");
        b.Base<Text>();
        // RichText gets the same entries as Text and none of its own.
        TextFields(b);
    }
    {
        auto b = reg.Component<Selectable>("Selectable");
        SelectableFields(b);
    }
    {
        auto b = reg.Component<Button>("Button");
        b.Base<Selectable>();
        SelectableFields(b);
        b.Field("onClick", &Button::onClick);
    }
    {
        auto b = reg.Component<Slider>("Slider");
        b.Base<Selectable>();
        SelectableFields(b);
        // SetValue serves both the "value" property and the callable method, so the two routes run
        // the same code. Members bound with Field, such as direction, are written without any
        // setter.
        b.Property("minValue", &Slider::MinValue, &Slider::SetMinValue)
            .Property("maxValue", &Slider::MaxValue, &Slider::SetMaxValue)
            .Property("wholeNumbers", &Slider::WholeNumbers, &Slider::SetWholeNumbers)
            .Property("value", &Slider::Value, &Slider::SetValue)
            .Property("normalizedValue", &Slider::NormalizedValue, &Slider::SetNormalizedValue)
            .Field("direction", &Slider::direction)
            .Field("fillRect", &Slider::fillRect)
            .Field("handleRect", &Slider::handleRect)
            .Field("onValueChanged", &Slider::onValueChanged)
            .Method("SetValue", &Slider::SetValue);
    }
    {
        auto b = reg.Component<Scrollbar>("Scrollbar");
        b.Base<Selectable>();
        SelectableFields(b);
        // Unlike the "size" of RectTransform, this one has a setter and can be written.
        b.Property("numberOfSteps", &Scrollbar::NumberOfSteps, &Scrollbar::SetNumberOfSteps)
            .Property("size", &Scrollbar::Size, &Scrollbar::SetSize)
            .Property("value", &Scrollbar::Value, &Scrollbar::SetValue)
            .Field("direction", &Scrollbar::direction)
            .Field("handleRect", &Scrollbar::handleRect)
            .Field("onValueChanged", &Scrollbar::onValueChanged)
            .Method("SetValue", &Scrollbar::SetValue);
    }
    {
        auto b = reg.Component<InputField>("InputField");
        b.Base<Selectable>();
        SelectableFields(b);
        // Here "text" goes through GetText and SetText, whereas the Text component binds its
        // string directly. "isFocused" has no setter; the activate and deactivate calls are
        // offered as methods instead.
        b.Property("characterLimit", &InputField::CharacterLimit, &InputField::SetCharacterLimit)
            .Property("text", &InputField::GetText, &InputField::SetText)
            .Field("richText", &InputField::richText)
            .Field("textComponent", &InputField::textComponent)
            .Field("placeholder", &InputField::placeholder)
            .Field("onValueChanged", &InputField::onValueChanged)
            .Field("onEndEdit", &InputField::onEndEdit)
            .ReadOnly("isFocused", &InputField::IsFocused)
            .Method("SetText", &InputField::SetText)
            .Method("ActivateInputField", &InputField::ActivateInputField)
            .Method("DeactivateInputField", &InputField::DeactivateInputField);
    }
}
