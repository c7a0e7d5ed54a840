/*
 * A vertical text menu whose items each hold a label and an id. The menu keeps one selected item,
 * which moves up and down and wraps around at the ends. Each item is drawn centred on the menu
 * position, in the selected or the normal style. Shadow and outline passes go under the main text.
 * Create and SetPosition return the object itself through shared_from_this, so the object must
 * already be owned by a shared_ptr.
 */
#include "framework/text_menu.h"

#include "framework/helpers.h"
#include "graphics/drawing/draw_graphics.h"
#include "graphics/images/glyph_font.h"

void TTextStyle::SetShadow(float x, float y, float shadowAlpha_) {
  shadowOn = 1;
  shadowAlpha = shadowAlpha_;
  shadowOffset.Set(x, y);
}

void TTextStyle::SetOutline(int32_t size, float alpha_) {
  outlineOn = 1;
  outlineSize = size;
  outlineAlpha = alpha_;
}

std::shared_ptr<TMenuItem> TMenuItem::Create(const std::u16string& label, int32_t value) {
  text = label;
  id = value;
  return std::static_pointer_cast<TMenuItem>(shared_from_this());
}

float TMenuItem::Width() const {
  return static_cast<float>(TextPixelWidth(text));
}

float TMenuItem::Height() const {
  return static_cast<float>(FontLineHeight());
}

void TMenuItem::Draw(float x, float y) const {
  DrawTextAt(text, x, y);
}

std::shared_ptr<TTextMenu> TTextMenu::SetPosition(float x, float y) {
  position.Set(x, y);
  return std::static_pointer_cast<TTextMenu>(shared_from_this());
}

void TTextMenu::AddItem(const std::u16string& text, int32_t id) {
  items.AddLast(std::make_shared<TMenuItem>()->Create(text, id));
}

int32_t TTextMenu::SelectedId() const {
  // -1 stands for no selection.
  return selected ? selected->id : -1;
}

void TTextMenu::SelectFirst() {
  if (!items.IsEmpty()) selected = items.First();
}

void TTextMenu::SelectLast() {
  if (!items.IsEmpty()) selected = items.Last();
}

void TTextMenu::SelectPrevious() {
  if (!selected) return;
  // Stepping back from the first item finds no previous item, so the selection wraps to the last.
  TMenuItemRef previous = PreviousInList(items, selected);
  if (previous)
    selected = previous;
  else
    SelectLast();
}

void TTextMenu::SelectNext() {
  if (!selected) return;
  // Past the last item the selection wraps to the first.
  TMenuItemRef next = NextInList(items, selected);
  if (next)
    selected = next;
  else
    SelectFirst();
}

void TTextMenu::Draw() {
  TVector2 cursor = position.Copy();
  // Drawing selects the first item when nothing is selected yet.
  if (!selected) SelectFirst();
  for (const TMenuItemRef& item : items) {
    const TTextStyle& style = item == selected ? *selectedStyle : *normalStyle;
    SetDrawScale(style.scale.x, style.scale.y);
    SetBlendMode(style.blend);
    // Centres the item on the cursor by subtracting half its scaled width.
    float x = cursor.x - item->Width() * style.scale.x / 2.0f;
    if (style.shadowOn) {
      SetDrawAlpha(style.shadowAlpha);
      style.shadowColor.Apply();
      item->Draw(x + style.shadowOffset.x, cursor.y + style.shadowOffset.y);
    }
    if (style.outlineOn) {
      SetDrawAlpha(style.outlineAlpha);
      style.outlineColor.Apply();
      // The outline draws (2 x size + 1) squared copies, so size 2 gives 25 draws and size 0 gives
      // one.
      for (int32_t i = -style.outlineSize; i <= style.outlineSize; ++i) {
        for (int32_t j = -style.outlineSize; j <= style.outlineSize; ++j) {
          item->Draw(x + i, cursor.y + j);
        }
      }
    }
    SetDrawAlpha(style.alpha);
    style.color.Apply();
    item->Draw(x, cursor.y);
    // Rows advance by the normal style's scale even after the selected item, so the spacing stays
    // even when the selected style is larger.
    cursor.y += item->Height() * normalStyle->scale.y;
  }
}
