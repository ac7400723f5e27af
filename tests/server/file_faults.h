// Files that stop taking writes under a running store, made on purpose for
// the tests: a file made read-only in a way that stops root too (the
// immutable flag, where the file system has it; a plain chmod does not stop
// root), and a small file system that fills up.

#pragma once

#include <filesystem>
#include <string>

namespace pelsor::testing {

// Makes `file` refuse writes, even through a descriptor already open;
// empty, or why it cannot here (the test then skips).
std::string makeReadOnly(const std::filesystem::path& file);
// Undoes makeReadOnly().
void makeWritable(const std::filesystem::path& file);

// A file system of `bytes` mounted over `folder` (tmpfs), unmounted when
// this goes. Mounting needs the right to (root, as CI runs); where there is
// none, unavailable() says so and the test skips.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::filesystem::path& folder, std::size_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  std::string unavailable() const { return unavailable_; }

  // Writes `filler` in `folder` until the file system is full.
  void fill() const;
  // Frees what fill() took.
  void empty() const;

 private:
  std::filesystem::path folder_;
  std::string unavailable_;
};

}  // namespace pelsor::testing
