#pragma once
// File access for everything the game reads and writes.
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

bool FileExists(const std::string& path);
// Reads a whole file of at most maxBytes; throws TDataError (missing, unreadable, too long).
std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes);
// Writes through a unique temporary file in the same folder, flushes it, renames it
// over `path` and flushes the folder: the file on disk is always the old or the new
// one. Throws TWriteError; the old file is left untouched on failure.
void WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes);
// Folder part of a path, with its trailing '/', or "" when there is none.
std::string DirectoryOf(const std::string& path);
// Renames a damaged file out of the way, never over another file: path + ".bad", or
// ".bad1", ".bad2" ... when that is taken. Returns the new name, or "" when it failed.
std::string MoveAside(const std::string& path);

}  // namespace zv
