/*
 * Wraps one SQLite connection. Statements are prepared once per SQL text and kept, and run binds
 * parameters by position and reads each result row into a Row that shares its column names with
 * the other rows of the result. query, exec and queryOne are thin layers over run; a failure sets
 * lastError_ and lastCode_ and gives false or an empty result. damage() judges whether an opened
 * file is a broken database, and transaction() wraps a body in an immediate transaction.
 */
#include "store/Database.h"

#include "platform/DiskFault.h"
#include "platform/Text.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sqlite3.h>

namespace morvane {

namespace {
// The number of writes left before the forced exit; -1 turns the hook off.
std::atomic<int> g_faultAfter{-1};
constexpr size_t kStatementLimit = 256;

bool isWrite(sqlite3_stmt* stmt) {
    // Any statement that SQLite does not report as read-only counts as a write for the fault
    // hooks.
    return !sqlite3_stmt_readonly(stmt);
}
} // namespace

int Row::index(const std::string& column) const {
    // A linear search over the result's names; when two columns share a name, the first one wins.
    for (size_t i = 0; i < names_->size(); ++i)
        if ((*names_)[i] == column)
            return int(i);
    return -1;
}

bool Row::isNull(const std::string& column) const {
    int i = index(column);
    return i < 0 || std::holds_alternative<std::monostate>(values_[size_t(i)]);
}

std::string Row::text(const std::string& column) const {
    int i = index(column);
    if (i < 0)
        return "";
    const SqlValue& v = values_[size_t(i)];
    if (auto s = std::get_if<std::string>(&v))
        return *s;
    if (auto n = std::get_if<int64_t>(&v))
        return std::to_string(*n);
    if (auto d = std::get_if<double>(&v)) {
        std::string s = std::to_string(*d);
        return s;
    }
    return "";
}

std::string Row::textOrEmpty(const std::string& column) const {
    return text::nullString(text(column));
}

int64_t Row::integer(const std::string& column) const {
    int i = index(column);
    if (i < 0)
        return 0;
    const SqlValue& v = values_[size_t(i)];
    if (auto n = std::get_if<int64_t>(&v))
        return *n;
    if (auto d = std::get_if<double>(&v))
        return int64_t(*d);
    // Text is parsed as a leading base-10 integer, e.g. "42abc" gives 42 and "abc" gives 0.
    if (auto s = std::get_if<std::string>(&v))
        return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

std::shared_ptr<Database> Database::open(const std::filesystem::path& path, bool readOnly) {
    sqlite3* db = nullptr;
    int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Full-mutex mode lets the connection be used from several threads. The busy timeout below
    // makes a locked file wait before the call fails.
    flags |= SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        if (db)
            sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return std::shared_ptr<Database>(new Database(db, path));
}

Database::~Database() {
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
}

void Database::setWriteFaultAfter(std::optional<int> writes) {
    g_faultAfter = writes ? *writes : -1;
}

sqlite3_stmt* Database::prepared(const std::string& sql) {
    if (auto it = statements_.find(sql); it != statements_.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        lastError_ = sqlite3_errmsg(db_);
        // The & 0xff keeps the primary result code of an extended code, so it compares with
        // constants such as SQLITE_CORRUPT.
        lastCode_ = sqlite3_errcode(db_) & 0xff;
        return nullptr;
    }
    if (!stmt) // an empty statement: nothing to keep
        return nullptr;
    // The client runs a few dozen distinct statements; a connection that somehow sees
    // many more starts its collection over rather than growing without end.
    if (statements_.size() >= kStatementLimit) {
        for (auto& [text, old] : statements_)
            sqlite3_finalize(old);
        statements_.clear();
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

bool Database::run(const std::string& sql, const SqlParams& params, std::vector<Row>* rows) {
    std::lock_guard lock(mutex_);
    lastError_.clear();
    lastCode_ = SQLITE_OK;
    sqlite3_stmt* stmt = prepared(sql);
    // A failed prepare has set lastError_, so only an empty statement, which sets no error, gives
    // true.
    if (!stmt)
        return lastError_.empty(); // an empty statement succeeds
    // Whatever happens below, the kept statement is made ready for its next use.
    struct Reset {
        sqlite3_stmt* stmt;
        ~Reset() {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } reset{stmt};
    if (isWrite(stmt)) {
        // A simulated full disk fails every write before any binding, with SQLITE_FULL as its
        // code, while reads still run.
        if (DiskFault::full()) {
            lastError_ = sqlite3_errstr(SQLITE_FULL);
            lastCode_ = SQLITE_FULL;
            return false;
        }
        if (g_faultAfter >= 0) {
            if (g_faultAfter == 0) {
                lastError_ = "write fault injected";
                // When the countdown reaches 0, std::_Exit ends the process at once and runs no
                // destructors. E.g. a setting of 2 lets two writes run and ends the process at the
                // third.
                std::_Exit(70);
            }
            --g_faultAfter;
        }
    }
    for (size_t i = 0; i < params.size(); ++i) {
        const int idx = int(i) + 1;
        const SqlValue& v = params[i];
        int rc;
        if (auto n = std::get_if<int64_t>(&v))
            rc = sqlite3_bind_int64(stmt, idx, *n);
        else if (auto d = std::get_if<double>(&v))
            rc = sqlite3_bind_double(stmt, idx, *d);
        else if (auto s = std::get_if<std::string>(&v))
            rc = sqlite3_bind_text(stmt, idx, s->data(), int(s->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(stmt, idx);
        if (rc != SQLITE_OK) {
            lastError_ = sqlite3_errmsg(db_);
            return false;
        }
    }
    std::shared_ptr<std::vector<std::string>> names;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Without a row vector the statement is still stepped to the end, so exec runs it to
        // completion.
        if (!rows)
            continue;
        const int n = sqlite3_column_count(stmt);
        if (!names) {
            names = std::make_shared<std::vector<std::string>>();
            for (int c = 0; c < n; ++c)
                names->emplace_back(sqlite3_column_name(stmt, c));
        }
        std::vector<SqlValue> values;
        values.reserve(size_t(n));
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                values.emplace_back(int64_t(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                values.emplace_back(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_NULL:
                values.emplace_back(std::monostate{});
                break;
            default: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                // Text and blobs are copied with their byte length, so embedded zero bytes are
                // kept; a null pointer gives an empty string.
                values.emplace_back(std::string(p ? p : "", size_t(sqlite3_column_bytes(stmt, c))));
            }
            }
        }
        rows->emplace_back(names, std::move(values));
    }
    // Anything but SQLITE_DONE, including an error midway, fails the whole run, and query then
    // drops the rows already read.
    const bool ok = rc == SQLITE_DONE;
    if (!ok) {
        lastError_ = sqlite3_errmsg(db_);
        lastCode_ = rc & 0xff;
    }
    return ok;
}

bool Database::exec(const std::string& sql, const SqlParams& params) {
    return run(sql, params, nullptr);
}

bool Database::execScript(const std::string& sql) {
    std::lock_guard lock(mutex_);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    // sqlite3_exec runs each statement of the text in order and stops at the first error.
    // lastCode_ is not updated here.
    if (err) {
        lastError_ = err;
        sqlite3_free(err);
    }
    return rc == SQLITE_OK;
}

std::vector<Row> Database::query(const std::string& sql, const SqlParams& params) {
    std::vector<Row> rows;
    if (!run(sql, params, &rows))
        rows.clear();
    return rows;
}

std::optional<Row> Database::queryOne(const std::string& sql, const SqlParams& params) {
    auto rows = query(sql, params);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

int64_t Database::lastInsertRowId() {
    std::lock_guard lock(mutex_);
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() {
    std::lock_guard lock(mutex_);
    return sqlite3_changes(db_);
}

bool Database::tableExists(const std::string& name) {
    return queryOne("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", {name}).has_value();
}

std::string Database::damage() {
    std::lock_guard lock(mutex_);
    // Not a database at all: its schema cannot be read ("file is not a database").
    // Any other failure (a lock held beyond the busy timeout, an I/O error) says nothing
    // about the file itself, so it is not taken for damage.
    auto damaged = [&] { return lastCode_ == SQLITE_NOTADB || lastCode_ == SQLITE_CORRUPT; };
    if (!queryOne("SELECT count(*) FROM sqlite_master"))
        return damaged() ? lastError_ : std::string();
    // A truncated copy: the header gives the size the file had when it was last written
    // (when the header's own change counter says that size is current).
    if (std::ifstream in{path_, std::ios::binary}) {
        unsigned char h[100] = {};
        in.read(reinterpret_cast<char*>(h), sizeof h);
        auto be32 = [&](int at) {
            return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) | h[at + 3];
        };
        if (in.gcount() == sizeof h) {
            // Bytes 16 and 17 hold the page size big-endian, where the value 1 means 65536. Bytes
            // 28 to 31 hold the page count.
            const uint32_t pageSize = h[16] == 0 && h[17] == 1 ? 65536u : (uint32_t(h[16]) << 8) | h[17];
            const uint64_t pages = be32(28);
            std::error_code ec;
            const auto size = std::filesystem::file_size(path_, ec);
            // The header's page count is trusted only when the change counter at offset 24 equals
            // the number at offset 92. E.g. 10 pages of 4096 bytes with a 32768-byte file is
            // reported as damage.
            if (!ec && pages > 0 && be32(24) == be32(92) && size < pages * pageSize)
                return "the file is shorter than its header says (" + std::to_string(size) + " of " +
                       std::to_string(pages * pageSize) + " bytes)";
        }
    }
    auto check = queryOne("PRAGMA quick_check(1)");
    if (!check)
        return damaged() ? lastError_ : std::string();
    // quick_check(1) returns at most one row: "ok" when no problem is found, else the first
    // problem text, which becomes the damage reason.
    const std::string verdict = check->size() ? check->text(check->names().front()) : "";
    return verdict == "ok" ? std::string() : verdict;
}

bool Database::transaction(const std::function<bool()>& body) {
    std::lock_guard lock(mutex_);
    // Immediate: the write lock is taken (waiting out another process that holds it) before
    // anything is read, so two writers never meet in a deadlock that SQLite can only end by
    // failing one of them with "database is locked".
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    // The body runs with the write lock held. False from it, or a failed COMMIT, rolls everything
    // back.
    bool ok = body();
    if (ok && exec("COMMIT"))
        return true;
    exec("ROLLBACK");
    return false;
}

} // namespace morvane
