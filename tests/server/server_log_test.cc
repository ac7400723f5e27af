#include "server/server_log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace pelsor::server {
namespace {

TEST(ServerLogTest, ADatabaseIsNamedWithoutItsPasswords) {
  struct Case {
    std::string database;
    std::string logged;
  };
  const Case cases[] = {
      {"/var/lib/pelsor/pelsor.sqlite3", "/var/lib/pelsor/pelsor.sqlite3"},
      {"postgresql://db.example.org/pelsor", "postgresql://db.example.org/pelsor"},
      {"postgresql://pelsor@db.example.org/pelsor", "postgresql://pelsor@db.example.org/pelsor"},
      {"postgresql://pelsor:s3cr3t@db.example.org:5432/pelsor",
       "postgresql://pelsor:REDACTED@db.example.org:5432/pelsor"},
      {"postgres://u:p%40ss@h1,h2/db", "postgres://u:REDACTED@h1,h2/db"},
      {"postgresql:///pelsor?host=/run/postgresql&password=s3cr3t&sslpassword=k3y&sslmode=require",
       "postgresql:///pelsor?host=/run/postgresql&password=REDACTED&sslpassword=REDACTED&"
       "sslmode=require"},
      {"postgresql://h/db?PassWord=s3cr3t", "postgresql://h/db?PassWord=REDACTED"},
      {"postgresql://h/db?pass%77ord=s3cr3t", "postgresql://h/db?pass%77ord=REDACTED"},
      {"postgresql://h?password=s3cr3t", "postgresql://h?password=REDACTED"},
      {"postgresql://u:s3cr3t@h?sslpassword=k3y#x",
       "postgresql://u:REDACTED@h?sslpassword=REDACTED#x"},
      // Passwords an operator wrote without percent-encoding.
      {"postgresql://u:p@ss@h/db", "postgresql://u:REDACTED@h/db"},
      {"postgresql://u:a/b@c#d@h:5432/db?sslmode=require",
       "postgresql://u:REDACTED@h:5432/db?sslmode=require"},
      {"postgresql://h/db?user=a@b&password=x@y", "postgresql://h/db?user=a@b&password=REDACTED"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(redactDatabase(test.database), test.logged) << test.database;
  }
}

TEST(ServerLogTest, EachLineNamesTheClientAndJsonIsOneObjectALine) {
  for (const LogFormat format : {LogFormat::Text, LogFormat::Json}) {
    std::ostringstream out;
    ServerLog log(out, format);
    log.write("started");
    {
      const ServerLog::Client client(log, "198.51.100.7", "127.0.0.1");
      log.write("game 0a1b2c3d created \"quoted\"\n\xff");
    }
    log.write("stopped");
    std::istringstream lines(out.str());
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    ASSERT_EQ(all.size(), 3u) << out.str();
    if (format == LogFormat::Text) {
      EXPECT_NE(all[1].find("client=198.51.100.7 proxy=127.0.0.1"), std::string::npos);
      EXPECT_EQ(all[2].find("client="), std::string::npos) << "the client's scope has ended";
      continue;
    }
    for (const std::string& each : all) {
      const nlohmann::json parsed = nlohmann::json::parse(each, nullptr, false);
      ASSERT_TRUE(parsed.is_object()) << each;
      EXPECT_TRUE(parsed["time"].is_string());
    }
    const nlohmann::json middle = nlohmann::json::parse(all[1]);
    EXPECT_EQ(middle["client"], "198.51.100.7");
    EXPECT_EQ(middle["proxy"], "127.0.0.1");
    EXPECT_EQ(middle["message"].get<std::string>().substr(0, 29), "game 0a1b2c3d created \"quoted");
    EXPECT_FALSE(nlohmann::json::parse(all[2]).contains("client"));
  }
}

}  // namespace
}  // namespace pelsor::server
