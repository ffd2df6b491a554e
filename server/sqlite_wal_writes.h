#pragma once
// A SQLite VFS over the system's default one that writes each WAL frame with one
// system call instead of two. SQLite writes a frame as its 24-byte header and then
// the page; a commit of a few results is some 25 frames, so 50 pwrite calls, which
// cost more than the rest of the commit on a machine where system calls are dear.
// The header is held back and goes out with its page. Frames of the same
// transaction that follow one another are gathered the same way, and the whole run is
// written when the commit frame's page arrives (before SQLite publishes the commit to
// other connections in the WAL index), or at once before any other operation on the
// file. Everything else passes through unchanged.
namespace zv::server {

// The VFS's name, registered on the first call (thread-safe).
const char* WalWritesVfs();

}  // namespace zv::server
