/*
 * Makes files refuse writes for tests: without root a chmod to 0444 is enough, while root gets the
 * immutable flag through ioctl. SmallFileSystem mounts a sized tmpfs over a folder; fill() packs
 * it with one file until writes fail, and empty() removes that file. Failing helpers return a
 * reason, or an empty string on success.
 */
#include "server/file_faults.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace pelsor::testing {
namespace {

std::string errnoText() { return std::error_code(errno, std::generic_category()).message(); }

// Sets or clears the immutable flag; empty, or why it could not.
std::string setImmutable(const std::filesystem::path& file, bool immutable) {
  const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return file.string() + ": " + errnoText();
  int flags = 0;
  std::string why;
  // The current flags are read first so that only the immutable bit changes and every other flag
  // is written back as it was.
  if (ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0) {
    why = "the file system keeps no flags: " + errnoText();
  } else {
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    if (ioctl(descriptor, FS_IOC_SETFLAGS, &flags) != 0) {
      why = "the immutable flag cannot be set: " + errnoText();
    }
  }
  // Reached after both failure and success, so the open descriptor is not leaked.
  close(descriptor);
  return why;
}

std::filesystem::path fillerIn(const std::filesystem::path& folder) { return folder / "filler"; }

}  // namespace

std::string makeReadOnly(const std::filesystem::path& file) {
  if (geteuid() != 0) {
    return chmod(file.c_str(), 0444) == 0 ? std::string() : "chmod: " + errnoText();
  }
  const std::string why = setImmutable(file, true);
  return why.empty() ? why
                     : "running as root, where only the immutable flag stops a write, and " + why;
}

void makeWritable(const std::filesystem::path& file) {
  if (geteuid() == 0) {
    setImmutable(file, false);
  } else {
    chmod(file.c_str(), 0644);
  }
}

SmallFileSystem::SmallFileSystem(const std::filesystem::path& folder, std::size_t bytes)
    : folder_(folder) {
  std::filesystem::create_directories(folder_);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  // A failed mount leaves unavailable_ set, which also keeps the destructor from unmounting
  // whatever is at the folder.
  if (mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    unavailable_ = "a small file system cannot be mounted here (" + errnoText() + "; needs root)";
  }
}

SmallFileSystem::~SmallFileSystem() {
  // MNT_DETACH detaches the mount at once, even while files on it are still open.
  if (unavailable_.empty()) umount2(folder_.c_str(), MNT_DETACH);
}

void SmallFileSystem::fill() const {
  const int descriptor =
      open(fillerIn(folder_).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (descriptor < 0) return;
  const std::vector<char> block(4096, 'x');
  // Each write appends a 4096-byte block until one returns zero or fails, as happens once the file
  // system has no room left.
  while (write(descriptor, block.data(), block.size()) > 0) {
  }
  // The last pages' slack too, a byte at a time.
  while (write(descriptor, block.data(), 1) > 0) {
  }
  close(descriptor);
}

void SmallFileSystem::empty() const { unlink(fillerIn(folder_).c_str()); }

}  // namespace pelsor::testing
