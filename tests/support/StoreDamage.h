// Hands on a store's database file from outside the store, to damage it the
// way a disk or a crash would.
#pragma once

#include <string>

namespace storedamage {

// Runs SQL on the file with a connection of its own (past the store's lock);
// the values of every row, concatenated.
std::string sql(const std::string& path, const std::string& statement);
// Offset in the file of the first page of the key index.
long indexPageOffset(const std::string& path);
// Offset of `text` at or after `from`, or -1.
long find(const std::string& path, const std::string& text, long from);
void poke(const std::string& path, long offset, char byte);
// A commit by another connection, which makes an open store read its pages from the file again.
void touch(const std::string& path);

} // namespace storedamage
