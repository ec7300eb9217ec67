#include "ShopStore.h"

namespace morvane::service {

std::unique_ptr<ShopStore> ShopStore::open(const std::filesystem::path& file) {
    auto db = Database::open(file);
    if (!db || !db->exec("CREATE TABLE IF NOT EXISTS shop_order (id integer PRIMARY KEY AUTOINCREMENT, "
                         "goods_id text NOT NULL, num integer NOT NULL, amount text NOT NULL, imei text, "
                         "login_imei text, created text DEFAULT (datetime('now')))"))
        return nullptr;
    auto store = std::make_unique<ShopStore>();
    store->db_ = std::move(db);
    return store;
}

std::optional<ShopStore::Order> ShopStore::create(const std::string& goodsId, int num, const std::string& amount,
                                                  const std::string& imei, const std::string& loginImei) {
    std::lock_guard lock(db_->mutex());
    if (!db_->exec("INSERT INTO shop_order (goods_id, num, amount, imei, login_imei) VALUES (?, ?, ?, ?, ?)",
                   {goodsId, int64_t(num), amount, imei, loginImei}))
        return std::nullopt;
    return find(db_->lastInsertRowId());
}

std::optional<ShopStore::Order> ShopStore::find(int64_t id) {
    auto row = db_->queryOne("SELECT id, goods_id, num, amount, imei, login_imei FROM shop_order WHERE id = ?", {id});
    if (!row)
        return std::nullopt;
    Order o;
    o.id = row->integer("id");
    o.tradeNo = "MQ" + std::to_string(o.id);
    o.goodsId = row->text("goods_id");
    o.num = int(row->integer("num"));
    o.amount = row->text("amount");
    o.imei = row->text("imei");
    o.loginImei = row->text("login_imei");
    return o;
}

} // namespace morvane::service
