#pragma once

#include <stdexcept>
#include <string>

namespace platform::db {

// SQLSTATE of a connection that went away (class 08, connection exception).
inline constexpr const char* kConnectionFailure = "08006";

// Raised for every failure of the database layer; carries the server's message and SQLSTATE when the
// server refused a statement, never the statement text.
class DatabaseError : public std::runtime_error {
  public:
    explicit DatabaseError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    const std::string& sqlState() const { return sqlState_; }
    bool connectionLost() const { return sqlState_.starts_with("08"); }

  private:
    std::string sqlState_;
};

// A value that cannot take the kind it was asked for.
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform::db
