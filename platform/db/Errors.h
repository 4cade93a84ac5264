#pragma once

#include <stdexcept>
#include <string>

namespace platform::db {

// Raised for every failure of the database layer; carries the server's message when the server
// refused a statement, never the statement text.
class DatabaseError : public std::runtime_error {
  public:
    explicit DatabaseError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    const std::string& sqlState() const { return sqlState_; }

  private:
    std::string sqlState_;
};

// A value that cannot take the kind it was asked for.
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform::db
