#pragma once

namespace platform::db {

class Database;

// One unit of work on a connection. It begins a transaction, or adopts the one already open there
// (the host's, or that of an enclosing save), and commit() commits whichever it is. Leaving the scope
// without commit() rolls the open transaction back; an error of that rollback is swallowed, since the
// error unwinding the scope is the one that says what went wrong.
class Transaction {
  public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();    // commits the transaction open on the connection, if one still is
    void rollback();  // rolls back the transaction open on the connection, if one still is

  private:
    Database& database_;
    bool finished_ = false;
};

}  // namespace platform::db
