/*
 * Letter sprites that fly left across the screen and, once typed, fall away while turning and
 * fading. Both kinds leave their list when they go off screen. Compare orders letters by speed for
 * the list's sort.
 */
#include "game/letter_sprite.h"

#include "framework/helpers.h"
#include "graphics/display/graphics.h"
#include "graphics/drawing/draw_graphics.h"
#include "graphics/images/glyph_font.h"

int TLetterSprite::Compare(const TObject& other) const {
  auto* letter = dynamic_cast<const TLetterSprite*>(&other);
  if (!letter) return 1;
  // The speed difference is truncated, so speeds 2.9 and 2.1 compare equal (0); any object that is
  // not a letter compares as 1.
  return static_cast<int>(speed - letter->speed);
}

void TLetterSprite::Update() {
  Move(-speed, 0);
  // The letter leaves its list only once it is wholly past the left edge, with x below minus its
  // width.
  if (!(position.x >= 0 - Width())) RemoveFromList();
}

void TLetterSprite::Draw() {
  ApplyDrawState();
  DrawTextAt(text, position.x, position.y);
}

float TLetterSprite::Width() const {
  return static_cast<float>(TextPixelWidth(text)) * scale.x;
}

float TLetterSprite::Height() const {
  return static_cast<float>(FontLineHeight()) * scale.y;
}

std::shared_ptr<TLetterSprite> TLetterSprite::Create(TSpriteList& list) {
  AddTo(list);
  return std::static_pointer_cast<TLetterSprite>(shared_from_this());
}

void TFallingLetter::Update() {
  // The fall speed grows each frame by 5% of the horizontal speed, scaled by the frame delta.
  fallSpeed = fallSpeed + FrameDelta * (speed * 0.05f);
  Move(-speed, fallSpeed);
  float height = static_cast<float>(ScreenHeight());
  // Turns from 0 to 180 degrees over one screen height of fall.
  rotation = Lerp(0, 180, (position.y - startY) / height);
  // Fades from 1 at the start height to 0 at the bottom of the screen.
  alpha = Lerp(1, 0, (position.y - startY) / (height - startY));
  if (!(position.y <= height)) RemoveFromList();
}

std::shared_ptr<TFallingLetter> TFallingLetter::Create(TSpriteList& list) {
  AddTo(list);
  return std::static_pointer_cast<TFallingLetter>(shared_from_this());
}
