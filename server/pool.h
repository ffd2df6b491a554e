#pragma once
// Database connections handed out one per request: a connection is used by one
// thread at a time. Up to `limit` are opened, each when it is first needed, so that
// start-up waits for one connection only.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zv::server {

template <class TConn>
class TConnectionPool {
 public:
  TConnectionPool(std::function<std::unique_ptr<TConn>()> open, int limit)
      : Open(std::move(open)), Limit(static_cast<size_t>(limit < 1 ? 1 : limit)) {}

  // A connection opened already (the one that ran the migrations).
  void Add(std::unique_ptr<TConn> c) {
    std::lock_guard<std::mutex> lock(Mutex);
    Free.push_back(c.get());
    All.push_back(std::move(c));
    ++Opened;
  }

  class TLease {
   public:
    TLease(TConnectionPool& pool, TConn* c) : Pool(pool), Conn(c) {}
    ~TLease() { Pool.Return(Conn); }
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    TConn& operator*() const { return *Conn; }
    TConn* operator->() const { return Conn; }

   private:
    TConnectionPool& Pool;
    TConn* Conn;
  };

  TLease Take() {
    std::unique_lock<std::mutex> lock(Mutex);
    if (Free.empty() && Opened < Limit) {
      ++Opened;  // this thread opens one, outside the lock
      lock.unlock();
      std::unique_ptr<TConn> c;
      try {
        c = Open();
      } catch (...) {
        lock.lock();
        --Opened;
        lock.unlock();
        Ready.notify_one();
        throw;
      }
      lock.lock();
      TConn* raw = c.get();
      All.push_back(std::move(c));
      return TLease(*this, raw);
    }
    Ready.wait(lock, [&] { return !Free.empty() || Opened < Limit; });
    if (Free.empty()) {
      lock.unlock();
      return Take();  // an open failed meanwhile: try opening again
    }
    TConn* c = Free.back();
    Free.pop_back();
    return TLease(*this, c);
  }

 private:
  void Return(TConn* c) {
    {
      std::lock_guard<std::mutex> lock(Mutex);
      Free.push_back(c);
    }
    Ready.notify_one();
  }
  std::function<std::unique_ptr<TConn>()> Open;
  const size_t Limit;
  size_t Opened = 0;
  std::mutex Mutex;
  std::condition_variable Ready;
  std::vector<TConn*> Free;
  std::vector<std::unique_ptr<TConn>> All;
};

}  // namespace zv::server
