/*
 * Creates two RSA key pairs on first use by running the openssl command into a temporary folder,
 * and signs texts with that same command. A function-local static Keys holds the folder and both
 * pairs, so the first call to shopKeys or opensslSignature makes the keys and later calls reuse
 * the same files. The folder is removed when that static is destroyed at program exit.
 */
#include "shop/ShopKeys.h"

#include "support/TestHome.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>

namespace morvane::test {

namespace {
namespace fs = std::filesystem;

// Runs a fixed command line of this file (no outside text reaches it) and returns its
// standard output.
std::string run(const std::string& command) {
    std::string out;
    // If popen fails, the result is an empty string. pclose waits for the command to finish.
    if (FILE* p = popen(command.c_str(), "r")) {
        std::array<char, 4096> buf{};
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            out.append(buf.data(), n);
        pclose(p);
    }
    return out;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string body(const std::string& pem) {
    std::string out;
    std::istringstream lines(pem);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("-----", 0) != 0)
            out += line;
    return out;
}

struct Keys {
    fs::path dir = makeTempDir("morvane-shop-keys");
    ShopKeyPair pairs[2];
    Keys() {
        for (int i = 0; i < 2; ++i) {
            const std::string key = (dir / ("key" + std::to_string(i) + ".pem")).string();
            const std::string pub = (dir / ("pub" + std::to_string(i) + ".pem")).string();
            run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out " + key + " 2>/dev/null");
            run("openssl pkey -in " + key + " -pubout -out " + pub + " 2>/dev/null");
            // Each file is read again after openssl has written it, so both the PEM text and its
            // body come from the same key.
            pairs[i] = {slurp(key), slurp(pub), body(slurp(key)), body(slurp(pub))};
        }
    }
    ~Keys() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
Keys& keys() {
    static Keys k;
    return k;
}
} // namespace

const ShopKeyPair& shopKeys(int which) {
    return keys().pairs[which];
}

std::string opensslSignature(const std::string& text, int which) {
    const fs::path input = keys().dir / "input.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // openssl reads it. Every call overwrites the same input file.
    std::ofstream(input, std::ios::binary) << text;
    const std::string key = (keys().dir / ("key" + std::to_string(which) + ".pem")).string();
    std::string sig = run("openssl dgst -sha1 -sign " + key + " " + input.string() + " | openssl base64 -A");
    // base64 -A writes a single line, and its trailing line end is trimmed here.
    while (!sig.empty() && (sig.back() == '\n' || sig.back() == '\r'))
        sig.pop_back();
    return sig;
}

} // namespace morvane::test
