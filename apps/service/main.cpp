// morvaneqr-service: the reference HTTP service for the client, on loopback by default.
#include "AccountPaths.h"
#include "GuestbookPaths.h"
#include "PartnerPaths.h"
#include "PayStandIn.h"
#include "PushPaths.h"
#include "ReferenceService.h"
#include "RuleSet.h"
#include "ShopPaths.h"
#include "SqliteAccountStore.h"
#include "SyncPaths.h"
#include "TencentWeiboTestPaths.h"
#include "UploadPaths.h"
#include "WeiboBindingPaths.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

using namespace morvane::service;

// Reads the options, opens every store on the one SQLite file, mounts each path group on the
// service, then binds and serves. A store that cannot be opened ends the run with status 1 and a
// message naming the file.
int main(int argc, char** argv) {
    CLI::App app{"MorvaneQR reference service: rule updates, resources, version check, statistics, editable codes, "
                 "accounts and sync"};
    app.name("morvaneqr-service");
    int port = 8418;
    std::string host = "127.0.0.1";
    std::string ruleset;
    std::string dbFile = "morvaneqr-service.sqlite";
    // Port 0 lets the system choose; the port actually bound is printed below.
    app.add_option("--port", port, "Port to listen on (0: any free port)")->check(CLI::Range(0, 65535));
    app.add_option("--host", host, "Address to listen on (default 127.0.0.1, loopback only)");
    app.add_option("--ruleset", ruleset, "Rule-set folder holding ruleset.json and the resource files")
        ->required()
        ->check(CLI::ExistingDirectory);
    app.add_option("--db", dbFile, "SQLite file that records what clients reported");
    std::string uploadDir;
    int64_t uploadLimit = UploadPaths::kDefaultLimit;
    app.add_option("--uploads", uploadDir,
                   "Folder of uploaded pictures and recordings (default: the --db file + .uploads)");
    app.add_option("--upload-limit", uploadLimit, "Largest upload taken, in bytes")
        ->check(CLI::Range(int64_t(1), int64_t(1) << 30));
    // The client id and secret the Tencent Weibo paths accept when no flags replace them; those
    // paths are mounted only on a loopback host.
    std::string tencentClientId = "437290156";
    std::string tencentClientSecret = "c339f4144a7b72b9020a42d2cc5034ba";
    app.add_option("--tencent-client-id", tencentClientId,
                   "Client id the Tencent Weibo stand-in accepts (served on loopback addresses only)");
    app.add_option("--tencent-client-secret", tencentClientSecret, "Client secret the Tencent Weibo stand-in accepts");
    // The shop is set up when at least one key is given, and then both must load.
    std::string merchantKey, paymentKey;
    app.add_option("--merchant-key", merchantKey,
                   "PEM RSA private key of the shop's merchant: with --payment-key, serves the shop's orders")
        ->check(CLI::ExistingFile);
    app.add_option("--payment-key", paymentKey,
                   "PEM RSA private key of the payment stand-in (/alipay/pay), which signs payment results")
        ->check(CLI::ExistingFile);
    AccountPaths::Options accounts;
    std::string outbox;
    app.add_option("--outbox", outbox,
                   "Outbox log: one JSON line per short message the service sends (default: the --db file's "
                   "name + \".outbox.log\")");
    // Options left unset keep the defaults of AccountPaths::Options.
    app.add_option("--code-seconds", accounts.codeSeconds, "How long a check code stays valid")
        ->check(CLI::Range(int64_t(0), int64_t(86400)));
    app.add_option("--resend-seconds", accounts.resendSeconds, "The least time between two check codes for one number")
        ->check(CLI::Range(int64_t(0), int64_t(86400)));
    app.add_option("--lock-after", accounts.maxFailures, "Failed logins in a row before the account is locked")
        ->check(CLI::Range(1, 1000));
    app.add_option("--lock-seconds", accounts.lockSeconds, "How long a locked account stays locked")
        ->check(CLI::Range(int64_t(0), int64_t(86400 * 30)));
    PartnerPaths::Partner partner;
    std::string partnerContent;
    app.add_option("--partner-host", partner.host, "Partner recognition server the clients are told of");
    app.add_option("--partner-port", partner.port,
                   "Its port (0, the default: none is announced and clients keep their own settings)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--partner-uid", partner.uid,
                   "The clients' identifier at the partner (default: their built-in key)");
    app.add_option("--partner-content", partnerContent,
                   "JSON file of the content behind recognised pictures: {\"ID\": {\"type\": 2, \"content\": \"...\"}}")
        ->check(CLI::ExistingFile);
    // On a parse error or --help this returns from main with CLI11's exit code.
    CLI11_PARSE(app, argc, argv);

    std::string why;
    // On failure, load puts the reason in why.
    auto set = RuleSet::load(ruleset, &why);
    if (!set) {
        std::cerr << "morvaneqr-service: " << why << "\n";
        return 1;
    }
    auto store = ReportStore::open(dbFile);
    if (!store) {
        std::cerr << "morvaneqr-service: cannot open " << dbFile << "\n";
        return 1;
    }
    auto dovi = DoviStore::open(dbFile);
    // The rule set's editable codes are seeded into the store at every start.
    if (!dovi || !dovi->seed(set->doviCodes())) {
        std::cerr << "morvaneqr-service: cannot keep the editable codes in " << dbFile << "\n";
        return 1;
    }
    // Shared, because the account, sync and binding paths all check accounts against this one
    // store.
    std::shared_ptr<AccountStore> accountStore = SqliteAccountStore::open(dbFile);
    if (!accountStore) {
        std::cerr << "morvaneqr-service: cannot keep the accounts in " << dbFile << "\n";
        return 1;
    }
    // With the default --db the outbox is morvaneqr-service.sqlite.outbox.log.
    accounts.outbox = outbox.empty() ? dbFile + ".outbox.log" : outbox;
    // The short-message gateway's key comes from the environment, never the command line
    // (where any user of the machine could read it); without one the gateway path is off.
    if (const char* key = std::getenv("MORVANEQR_SMS_GATEWAY_KEY"))
        accounts.smsGatewayKey = key;
    // The report and code stores move into the service here; each path group below is added to it.
    ReferenceService service(ruleset, std::move(store), std::move(dovi));
    auto bindings = WeiboBindingStore::open(dbFile);
    // Opened even when its paths are not mounted, so its tables exist either way.
    auto tencent = TencentWeiboStore::open(dbFile);
    if (!bindings || !tencent) {
        std::cerr << "morvaneqr-service: cannot keep the microblog data in " << dbFile << "\n";
        return 1;
    }
    service.addPaths(std::make_unique<WeiboBindingPaths>(std::move(bindings), accountStore));
    // The open platform stand-in hands out tokens to anyone who asks: never off this machine.
    if (host == "127.0.0.1" || host == "::1" || host == "localhost")
        service.addPaths(
            std::make_unique<TencentWeiboTestPaths>(std::move(tencent), tencentClientId, tencentClientSecret));
    if (!merchantKey.empty() || !paymentKey.empty()) {
        auto merchant = KeyPair::load(merchantKey);
        auto payment = KeyPair::load(paymentKey);
        if (!merchant || !payment) {
            std::cerr << "morvaneqr-service: the shop needs both --merchant-key and --payment-key, each a PEM RSA "
                         "private key\n";
            return 1;
        }
        auto orders = ShopStore::open(dbFile);
        auto payments = PaymentStore::open(dbFile);
        if (!orders || !payments) {
            std::cerr << "morvaneqr-service: cannot keep the shop's orders in " << dbFile << "\n";
            return 1;
        }
        service.addPaths(std::make_unique<ShopPaths>(ShopPaths::Config{*merchant, *payment}, std::move(orders)));
        // The payment paths get the merchant's public PEM and the payment key pair; the shop above
        // gets both key pairs.
        service.addPaths(std::make_unique<PayStandIn>(merchant->publicPem, *payment, std::move(payments)));
    }
    service.addPaths(std::make_unique<AccountPaths>(accountStore, accounts));
    // The sync paths share the account store with the account paths.
    service.addPaths(std::make_unique<SyncPaths>(accountStore));
    auto guestbook = GuestbookStore::open(dbFile);
    if (!guestbook) {
        std::cerr << "morvaneqr-service: cannot keep the feedback in " << dbFile << "\n";
        return 1;
    }
    service.addPaths(std::make_unique<GuestbookPaths>(std::move(guestbook)));
    std::shared_ptr<PushStore> pushes = PushStore::open(dbFile);
    if (!pushes) {
        std::cerr << "morvaneqr-service: cannot keep the pushes in " << dbFile << "\n";
        return 1;
    }
    service.addPaths(std::make_unique<PushPaths>(pushes));
    auto partnerStore = PartnerContentStore::open(dbFile);
    if (!partnerStore) {
        std::cerr << "morvaneqr-service: cannot keep the partner content in " << dbFile << "\n";
        return 1;
    }
    // Seeding happens only when a content file is given, and its error text replaces why.
    if (!partnerContent.empty() && !partnerStore->seed(partnerContent, why)) {
        std::cerr << "morvaneqr-service: " << why << "\n";
        return 1;
    }
    service.addPaths(std::make_unique<PartnerPaths>(partner, std::move(partnerStore)));
    // The default folder is the --db path plus .uploads, for example
    // morvaneqr-service.sqlite.uploads.
    auto uploads = UploadStore::open(dbFile, uploadDir.empty() ? dbFile + ".uploads" : uploadDir);
    if (!uploads) {
        std::cerr << "morvaneqr-service: cannot keep uploads in "
                  << (uploadDir.empty() ? dbFile + ".uploads" : uploadDir) << "\n";
        return 1;
    }
    service.addPaths(std::make_unique<UploadPaths>(std::move(uploads), uploadLimit));
    // bind returns the port bound, or 0 or less on failure.
    const int bound = service.bind(host, port);
    if (bound <= 0) {
        std::cerr << "morvaneqr-service: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    std::cout << "morvaneqr-service listening on http://" << host << ":" << bound << std::endl;
    // listen blocks while serving, and its result sets the exit status.
    return service.listen() ? 0 : 1;
}
