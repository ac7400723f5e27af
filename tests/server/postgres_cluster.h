// A PostgreSQL server of a test's own: a fresh cluster in a scratch folder
// (initdb), listening only on a Unix socket there (pg_ctl), stopped and
// removed when the object goes. PostgreSQL refuses to run as root, so as
// root (as CI runs) the cluster belongs to the unprivileged `postgres`
// user, or `nobody`.

#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pelsor::testing {

class PostgresCluster {
 public:
  // Where PostgreSQL's server programs are installed; nothing where they
  // are not (the tests then skip).
  static std::optional<std::filesystem::path> programs();

  // Makes and starts the cluster; error() says why where it could not.
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  bool running() const { return running_; }
  const std::string& error() const { return error_; }

  // The database's address, as the server takes it.
  std::string uri() const;

  // Stops the server (its clients lose their connections) and starts it
  // again on the same data.
  bool stop();
  bool start();

 private:
  // Runs a shell command as the cluster's owner; true when it succeeds.
  bool runAsOwner(const std::string& command);

  std::filesystem::path programs_;
  std::filesystem::path folder_;
  std::string owner_;  // empty where the test runs as its own user
  bool running_ = false;
  std::string error_;
};

}  // namespace pelsor::testing
