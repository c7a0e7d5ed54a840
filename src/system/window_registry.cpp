// The window registry: a small table from window ids to window procedures.
#include "system/window_registry.h"

#include <memory>
#include <utility>
#include <vector>

#include "system/message_translator.h"

namespace {

// One registered window. The procedure sits behind a shared_ptr so that DeliverWindowMessage can
// keep it alive while it runs.
struct TWindowEntry {
  uint32_t window = 0;
  std::shared_ptr<TWindowProc> proc;
  // Marks whether area was set, since area itself has no unset value; ClientAreaOf returns false
  // while this is false.
  bool hasArea = false;
  TClientArea area;
};

// Made on first use, so that nothing runs before start-up.
std::vector<TWindowEntry>& Procs() {
  // Never freed, so the table stays usable however late it is used at exit.
  static auto* procs = new std::vector<TWindowEntry>();
  return *procs;
}

// Linear search. Ids are unique because RegisterWindowProc replaces an existing entry instead of
// adding a second.
TWindowEntry* Find(uint32_t window) {
  for (auto& entry : Procs()) {
    if (entry.window == window) return &entry;
  }
  return nullptr;
}

}  // namespace

void RegisterWindowProc(uint32_t window, TWindowProc proc) {
  // Id 0 is refused, so no entry ever has window 0.
  if (window == 0) return;
  auto shared = std::make_shared<TWindowProc>(std::move(proc));
  // Re-registering keeps the entry's place in RegisteredWindows and any client area it has; only
  // the procedure changes.
  if (TWindowEntry* entry = Find(window)) {
    entry->proc = std::move(shared);
    return;
  }
  TWindowEntry entry;
  entry.window = window;
  entry.proc = std::move(shared);
  Procs().push_back(std::move(entry));
}

// Removes at most one entry. ForgetPointerWindow runs even when the window had no entry.
void UnregisterWindowProc(uint32_t window) {
  auto& procs = Procs();
  for (auto it = procs.begin(); it != procs.end(); ++it) {
    if (it->window == window) {
      procs.erase(it);
      break;
    }
  }
  ForgetPointerWindow(window);
}

void SetClientArea(uint32_t window, const TClientArea& area) {
  if (TWindowEntry* entry = Find(window)) {
    entry->hasArea = true;
    entry->area = area;
  }
}

bool ClientAreaOf(uint32_t window, TClientArea& area) {
  const TWindowEntry* entry = Find(window);
  if (!entry || !entry->hasArea) return false;
  area = entry->area;
  return true;
}

std::vector<uint32_t> RegisteredWindows() {
  std::vector<uint32_t> windows;
  for (const auto& entry : Procs()) windows.push_back(entry.window);
  return windows;
}

bool DeliverWindowMessage(const TWindowMessage& message) {
  // Modifier state is tracked for every message, including messages whose window has no procedure.
  TrackModifierKeys(message);
  std::shared_ptr<TWindowProc> proc;
  if (const TWindowEntry* entry = Find(message.window)) proc = entry->proc;
  if (!proc) return false;
  // The held reference keeps the procedure alive when it unregisters its own window.
  (*proc)(message);
  return true;
}
