/*
 * The main menu state. It loads its sounds and background, plays looping menu music on its own
 * channel, and turns key hits into moves through a five-item menu. Only the letter-fight and quit
 * entries act; the others play the denied sound. Cleanup halts the music channel only.
 */
#include "game/menu_state.h"

#include "framework/helpers.h"
#include "framework/sprite.h"
#include "game/letter_fight_state.h"
#include "graphics/display/graphics.h"
#include "graphics/drawing/draw_graphics.h"
#include "system/input.h"

void TMenuState::Init() {
  FlushInput();
  BuildMenu();
  LoadResources();
  // A file that fails to load leaves a null clip, and starting a null clip does nothing.
  moveSound = LoadSoundFile("laser.ogg", 0);
  deniedSound = LoadSoundFile("buiu.ogg", 0);
  confirmSound = LoadSoundFile("fx1.ogg", 0);
  music = LoadSoundFile("backgroundmusic_menu.ogg", SoundLoop);
  effectChannel = NewChannel();
  musicChannel = NewChannel();
  StartSound(music, musicChannel);
}

void TMenuState::Cleanup() {
  HaltChannel(musicChannel);
}

void TMenuState::HandleEvents(TStateManager& manager) {
  if (KeyHitCount(27)) manager.Quit();  // Escape; the rest of the step still runs
  if (KeyHitCount(40)) {                // Down
    StartSound(moveSound, effectChannel);
    menu->SelectNext();
  } else if (KeyHitCount(38)) {  // Up, read only when Down was not hit
    StartSound(moveSound, effectChannel);
    menu->SelectPrevious();
  }
  if (KeyHitCount(13)) {  // Enter
    // Any id without a case, including -1 for no selection, falls to the denied sound.
    switch (menu->SelectedId()) {
      case MenuLetterFight:
        StartSound(confirmSound, effectChannel);
        // The confirm sound is started before the state change.
        ChangeState(manager, std::make_shared<TLetterFightState>());
        break;
      case MenuQuit:
        manager.Quit();
        break;
      default:
        StartSound(deniedSound, effectChannel);
        break;
    }
  }
}

void TMenuState::Draw(TStateManager& manager) {
  ResetDrawState();
  SetBlendMode(3);
  // A picture that failed to load is simply not drawn.
  if (background) DrawImageStretched(background, 0, 0, ScreenWidth(), ScreenHeight(), 0);
  // Resets again so that blend mode 3, set for the background, does not carry into the menu.
  ResetDrawState();
  menu->Draw();
}

void TMenuState::BuildMenu() {
  // The menu is centred horizontally, 300 virtual pixels above the bottom edge.
  menu = std::make_shared<TTextMenu>()->SetPosition(ScreenWidth() / 2.0f,
                                                    ScreenHeight() - 300 * VirtualScaleY);
  menu->AddItem(u"LETTER FIGHT", MenuLetterFight);
  menu->AddItem(u"WORD FIGHT", MenuWordFight);
  menu->AddItem(u"HIGHSCORE", MenuHighscore);
  menu->AddItem(u"CREDITS", MenuCredits);
  menu->AddItem(u"BEENDEN", MenuQuit);
  // Scales are multiplied by the virtual scale, so the menu keeps its 1024 x 768 proportions on
  // other screen sizes.
  menu->normalStyle->scale.Set(1.5f * VirtualScaleX, 1.3f * VirtualScaleY);
  menu->normalStyle->color.Set(255, 255, 255);
  menu->normalStyle->SetShadow(3, 2, 0.7f);
  // The selected item is taller (1.5 against 1.3) and casts its shadow up and to the left instead.
  menu->selectedStyle->scale.Set(1.5f * VirtualScaleX, 1.5f * VirtualScaleY);
  menu->selectedStyle->color.Set(255, 100, 100);
  menu->selectedStyle->SetShadow(-3, -2, 0.7f);
}

void TMenuState::LoadResources() {
  // Turns off the automatic mid handle before the background image is loaded.
  SetAutoMidHandle(0);
  background = LoadImageFile("background_menu.png", -1);
}
