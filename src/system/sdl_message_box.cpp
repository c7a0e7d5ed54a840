// The system driver's message boxes, through SDL.
#include "system/sdl_message_box.h"

#include <SDL.h>

#include "runtime/process.h"
#include "runtime/text.h"

namespace {

// The caption of the message boxes: the executable's name.
std::string AppTitle() {
  const std::string& file = AppFile();
  size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Shows a modal box over the focused window and gives that window the focus back after.
// Returns the id of the button pressed, or fallback when the box could not be shown or was
// closed without a button.
int ShowBox(const std::u16string& text, int32_t serious, const SDL_MessageBoxButtonData* buttons,
            int count, int fallback) {
  SDL_Window* focus = SDL_GetKeyboardFocus();
  std::string title = AppTitle();
  std::string message = ToUtf8(text);
  SDL_MessageBoxData box{};
  box.flags = (serious ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION) |
              SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.window = focus;
  box.title = title.c_str();
  box.message = message.c_str();
  box.numbuttons = count;
  box.buttons = buttons;
  int pressed = fallback;
  // A box closed without a button reports -1, which is Cancel where there is one.
  if (SDL_ShowMessageBox(&box, &pressed) != 0) pressed = fallback;
  if (focus) SDL_RaiseWindow(focus);
  return pressed;
}

}  // namespace

void ShowNoticeBox(const std::u16string& text, int32_t serious) {
  SDL_MessageBoxButtonData ok{
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"};
  ShowBox(text, serious, &ok, 1, 0);
}

int32_t ShowOkCancelBox(const std::u16string& text, int32_t serious) {
  SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  return ShowBox(text, serious, buttons, 2, 0) == 1 ? 1 : 0;
}

int32_t ShowYesNoCancelBox(const std::u16string& text, int32_t serious) {
  SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {0, 0, "No"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, -1, "Cancel"},
  };
  return ShowBox(text, serious, buttons, 3, -1);
}
