// The system driver's message boxes, through SDL: modal over the window that has the focus,
// which gets it back after, and captioned with the executable's name. A serious text gets a
// warning box, any other an information box.
#pragma once

#include <cstdint>
#include <string>

// One OK button.
void ShowNoticeBox(const std::u16string& text, int32_t serious);
// OK (1) and Cancel (0); 0 too when the box is closed without a button or cannot be shown.
int32_t ShowOkCancelBox(const std::u16string& text, int32_t serious);
// Yes (1), No (0) and Cancel (-1); -1 too when the box is closed without a button or cannot be
// shown.
int32_t ShowYesNoCancelBox(const std::u16string& text, int32_t serious);
