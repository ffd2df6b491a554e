#pragma once
// The figures' stored results: up to `rows` in all, in batches, half as many names
// (so that every other result is a name's new best or not), scores over the levels'
// range.
#include <cstdint>
#include <string>
#include <vector>

#include "server/store.h"

namespace zv::server {

inline void FillResults(TScoreStore& store, int64_t rows) {
  std::vector<TStoredResult> batch;
  for (int64_t i = store.CountResults(); i < rows; ++i) {
    batch.push_back({i, "fill" + std::to_string(i % (rows / 2 + 1)), static_cast<int32_t>((i * 7919) % 52000), 1700000000 + i});
    if (batch.size() == 50000 || i + 1 == rows) {
      store.AddMany(batch, "fill-");
      batch.clear();
    }
  }
}

}  // namespace zv::server
