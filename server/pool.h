#pragma once
// A fixed set of database connections handed out one per request: a connection is
// used by one thread at a time.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace zv::server {

template <class TConn>
class TConnectionPool {
 public:
  void Add(std::unique_ptr<TConn> c) {
    std::lock_guard<std::mutex> lock(Mutex);
    Free.push_back(c.get());
    All.push_back(std::move(c));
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
    Ready.wait(lock, [&] { return !Free.empty(); });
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
  std::mutex Mutex;
  std::condition_variable Ready;
  std::vector<TConn*> Free;
  std::vector<std::unique_ptr<TConn>> All;
};

}  // namespace zv::server
