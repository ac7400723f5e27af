// The operator's log: one line per event on standard error, as text or as
// one JSON object a line (--log-format=json), each with the time and, while
// a client's request is handled, the client's address (and the proxy's,
// where the address came from a proxy the server trusts). Nothing secret
// goes in: a database named with redactDatabase(), a game by its tag.

#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace pelsor::server {

enum class LogFormat { Text, Json };

class ServerLog {
 public:
  // `out` must outlive the log.
  ServerLog(std::ostream& out, LogFormat format) : out_(out), format_(format) {}
  ServerLog(const ServerLog&) = delete;
  ServerLog& operator=(const ServerLog&) = delete;

  void write(std::string_view message);
  // Why the server could not start or had to stop: as text, the line a
  // command gives on failure ("pelsor-server: ..."); as JSON, one object
  // like every other line, so that a collector reading JSON misses nothing.
  void failure(std::string_view message);

  // A Logger that writes here, for the units that take one. REQUIRES: the
  // log outlives it.
  std::function<void(std::string_view)> logger() {
    return [this](std::string_view line) { write(line); };
  }

  // While one lives, every line names this client: what the hub logs as
  // it handles the client's frame says whose it was.
  class Client {
   public:
    Client(ServerLog& log, std::string address, std::string proxy = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

   private:
    ServerLog& log_;
    std::string address_before_;
    std::string proxy_before_;
  };

 private:
  std::ostream& out_;
  LogFormat format_;
  std::string address_;
  std::string proxy_;
};

// A --database value as the log may show it: a postgresql:// URI without
// the password of its user information, and with the value of every query
// parameter whose name holds "password" (password, sslpassword, spelt in
// any case or percent-encoded) replaced; a file's path as it is.
std::string redactDatabase(std::string_view database);

}  // namespace pelsor::server
