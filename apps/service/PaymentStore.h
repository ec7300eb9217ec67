#pragma once
#include "store/Database.h"

#include <filesystem>
#include <memory>
#include <string>

namespace morvane::service {

// What the payment stand-in was asked to pay, in the service's SQLite file: the order
// string it received and the status it answered.
class PaymentStore {
public:
    static std::unique_ptr<PaymentStore> open(const std::filesystem::path& file);
    bool record(const std::string& order, int status);
    // How many payments ended with `status`.
    int64_t count(int status);

private:
    std::shared_ptr<Database> db_;
};

} // namespace morvane::service
