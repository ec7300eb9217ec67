#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace morvane {

// A value bound to or read from a statement.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;
using SqlParams = std::vector<SqlValue>;

// One result row; columns are found by name as the stores read them.
class Row {
public:
    Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<SqlValue> values)
        : names_(std::move(names)), values_(std::move(values)) {}

    bool has(const std::string& column) const { return index(column) >= 0; }
    bool isNull(const std::string& column) const;
    // The column as text: a number as its decimal text, NULL (or a missing column) as "".
    std::string text(const std::string& column) const;
    // The column as text; nothing for NULL or a missing column.
    std::optional<std::string> optionalText(const std::string& column) const {
        return isNull(column) ? std::nullopt : std::optional<std::string>(text(column));
    }
    // The column as text, with NULL, "(null)" and "null" all read as "".
    std::string textOrEmpty(const std::string& column) const;
    // The column through an integer conversion (text "12abc" gives 12, NULL gives 0).
    int64_t integer(const std::string& column) const;
    const SqlValue& value(size_t i) const { return values_.at(i); }
    size_t size() const { return values_.size(); }
    const std::vector<std::string>& names() const { return *names_; }

private:
    int index(const std::string& column) const;
    std::shared_ptr<const std::vector<std::string>> names_;
    std::vector<SqlValue> values_;
};

// One SQLite connection. Every value is bound as a parameter. Calls are serialised by
// a recursive lock, so the main loop and a background copy may share a connection and
// a transaction holds the connection for its whole length. Statements are prepared once
// per connection and kept, so a loop that runs the same statement for every row of a
// large import does not compile it again each time. Every connection waits up to
// kBusyTimeoutMs for a lock another process holds before it reports "database is locked".
class Database {
public:
    static constexpr int kBusyTimeoutMs = 10000;

    static std::shared_ptr<Database> open(const std::filesystem::path& path, bool readOnly = false);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one statement; false on failure (the table stays as it was).
    bool exec(const std::string& sql, const SqlParams& params = {});
    // Runs a script of several statements without parameters.
    bool execScript(const std::string& sql);
    // Every row of one statement; empty on failure.
    std::vector<Row> query(const std::string& sql, const SqlParams& params = {});
    std::optional<Row> queryOne(const std::string& sql, const SqlParams& params = {});

    int64_t lastInsertRowId();
    int changes();
    const std::string& lastError() const { return lastError_; }
    // The primary SQLite result code of the last failure (SQLITE_FULL, SQLITE_BUSY...).
    int lastErrorCode() const { return lastCode_; }
    bool tableExists(const std::string& name);

    // Why the file is not a sound database: it is not a database at all, it is shorter
    // than its header says (a truncated copy), or SQLite's quick check finds damage.
    // "" when it is sound.
    std::string damage();

    // Runs `body` inside BEGIN/COMMIT holding the connection; rolls back when it
    // returns false. Returns whether the transaction committed.
    bool transaction(const std::function<bool()>& body);

    std::recursive_mutex& mutex() { return mutex_; }
    const std::filesystem::path& path() const { return path_; }

    // Test hook: after this many further successful writes every write fails, as if the
    // disk had gone away (used to show that an interrupted import leaves things usable).
    static void setWriteFaultAfter(std::optional<int> writes);

private:
    Database(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}
    bool run(const std::string& sql, const SqlParams& params, std::vector<Row>* rows);
    sqlite3_stmt* prepared(const std::string& sql);
    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    std::filesystem::path path_;
    std::recursive_mutex mutex_;
    std::string lastError_;
    int lastCode_ = 0;
};

} // namespace morvane
