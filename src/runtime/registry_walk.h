// Walking a loader registry: a singly linked list of loaders, asked from its head along `next`
// until one gives a result.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "runtime/stream.h"

// The first non-null result of `attempt` over the entries from `head` along `next`; null when
// none gives one. Each entry is held while it runs, so one that leaves the list on the way is
// still stepped past safely.
template <class Entry, class Attempt>
auto FirstInRegistry(std::shared_ptr<Entry> head, Attempt attempt) -> decltype(attempt(*head)) {
  for (std::shared_ptr<Entry> entry = std::move(head); entry; entry = entry->next) {
    if (auto result = attempt(*entry)) return result;
  }
  return nullptr;
}

// The same walk over one stream: each entry reads from `start`, the stream being sought back
// there first, because the one before may have read any amount. A stream error inside an
// attempt means the data is not that entry's format and the walk goes on; any other error is a
// real fault and propagates.
template <class Entry, class Attempt>
auto FirstAcceptedFrom(std::shared_ptr<Entry> head, TStream& stream, int64_t start, Attempt attempt)
    -> decltype(attempt(*head)) {
  using Result = decltype(attempt(*head));
  return FirstInRegistry(std::move(head), [&](Entry& entry) -> Result {
    stream.Seek(start);
    try {
      return attempt(entry);
    } catch (const TStreamError&) {
      return nullptr;
    }
  });
}

// Runs `use` and closes the stream after it, whether it returns or raises: a registry closes
// what it opened on every way out.
template <class Use>
auto CloseAfter(TStream& stream, Use use) -> decltype(use()) {
  decltype(use()) result;
  try {
    result = use();
  } catch (...) {
    stream.Close();
    throw;
  }
  stream.Close();
  return result;
}
