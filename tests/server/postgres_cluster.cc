/*
 * Builds, runs and tears down a throwaway PostgreSQL cluster for tests by shelling out to the
 * server's own programs. The constructor picks an installed initdb/pg_ctl pair, makes a private
 * temporary folder, hands it to an unprivileged account when running as root, initialises a data
 * directory there and starts the server. Each failing step stores a reason in error_ and returns
 * early. Every command goes through runAsOwner with each path wrapped by quoted, and running_
 * tells the destructor whether a stop is needed before the folder is deleted.
 */
#include "server/postgres_cluster.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace pelsor::testing {
namespace {

// Wraps a word in single quotes for sh, turning each inner quote into close-quote, escaped quote,
// reopen; for example a'b becomes 'a'\''b'.
std::string quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::optional<std::filesystem::path> PostgresCluster::programs() {
  // Debian keeps them by major version, off the PATH.
  std::error_code error;
  // Stays empty when the directory cannot be read, since the error_code overload then yields no
  // entries.
  std::optional<std::filesystem::path> newest;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
    const std::filesystem::path bin = entry.path() / "bin";
    // Both programs must exist, and among qualifying folders the greatest by path comparison wins.
    if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl") &&
        (!newest || bin > *newest)) {
      newest = bin;
    }
  }
  return newest;
}

PostgresCluster::PostgresCluster() {
  const auto found = programs();
  if (!found) {
    error_ = "PostgreSQL's server programs are not installed (Debian: postgresql)";
    return;
  }
  programs_ = *found;
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created folder's name.
  std::string pattern = "/tmp/pelsor-postgres-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "no scratch folder";
    return;
  }
  folder_ = pattern;
  if (geteuid() == 0) {
    const passwd* user = getpwnam("postgres");
    if (user == nullptr) user = getpwnam("nobody");
    // Only the folder is chowned; initdb then runs as that user and creates the data directory
    // inside it.
    if (user == nullptr || chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
      error_ = "no unprivileged user to own the cluster";
      return;
    }
    owner_ = user->pw_name;
  }
  const std::string data = (folder_ / "data").string();
  // The superuser name pelsor with trust authentication is what uri() connects as, with no
  // password.
  if (!runAsOwner(quoted((programs_ / "initdb").string()) + " -D " + quoted(data) +
                  " -U pelsor -A trust -E UTF8 --locale=C --no-sync >" +
                  quoted((folder_ / "initdb.log").string()) + " 2>&1")) {
    error_ = "initdb failed (see " + (folder_ / "initdb.log").string() + ")";
    return;
  }
  start();
}

// Stops first so the server is not left running on a folder being deleted; removal errors are
// ignored.
PostgresCluster::~PostgresCluster() {
  if (running_) stop();
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

// The host parameter names the socket folder set by -k in start(), not a network host.
std::string PostgresCluster::uri() const {
  return "postgresql:///postgres?host=" + folder_.string() + "&user=pelsor";
}

bool PostgresCluster::start() {
  // Only the socket in the folder: nothing listens on the network.
  running_ = runAsOwner(
      quoted((programs_ / "pg_ctl").string()) + " -D " + quoted((folder_ / "data").string()) +
      " -l " + quoted((folder_ / "server.log").string()) + " -w -o " +
      quoted("-c listen_addresses= -k " + folder_.string()) + " start >/dev/null 2>&1");
  // A failed start keeps running_ false, so the destructor will not try to stop it.
  if (!running_) error_ = "pg_ctl start failed (see " + (folder_ / "server.log").string() + ")";
  return running_;
}

bool PostgresCluster::stop() {
  const bool stopped =
      runAsOwner(quoted((programs_ / "pg_ctl").string()) + " -D " +
                 quoted((folder_ / "data").string()) + " -w -m fast stop >/dev/null 2>&1");
  // A failed stop leaves running_ true, so the destructor tries again.
  if (stopped) running_ = false;
  return stopped;
}

bool PostgresCluster::runAsOwner(const std::string& command) {
  const std::string line =
      owner_.empty() ? command : "runuser -u " + owner_ + " -- sh -c " + quoted(command);
  // Success means the shell, or runuser, exited with status zero.
  return std::system(line.c_str()) == 0;
}

}  // namespace pelsor::testing
