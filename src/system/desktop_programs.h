// The desktop's own programs that the system driver starts: zenity for its file and folder
// choosers, xdg-open for its documents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The argument list a file or folder chooser runs with (zenity's). The filter is
// "Name:ext,ext;Name:ext" or just "ext,ext".
std::vector<std::string> ChooserArguments(const std::u16string& title, const std::string& filter,
                                          int32_t save, const std::string& path, bool directory);

// Runs the chooser those arguments describe and returns the path chosen; "" when the chooser is
// not installed, fails or is cancelled.
std::string RunChooser(const std::vector<std::string>& args);

// Opens target with xdg-open; 0 when target is empty or xdg-open is missing or fails, 1 after.
int32_t OpenWithDesktop(const std::string& target);
