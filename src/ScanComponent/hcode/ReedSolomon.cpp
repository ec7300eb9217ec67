/*
 * Builds a shortened Reed-Solomon code over GF(2^m) and encodes and decodes with it. The
 * constructor checks the parameters and fills the antilog and log tables. It then finds the
 * inverse of the primitive element and the generator polynomial, and only then sets valid_; encode
 * and decode refuse an invalid code. Values are kept in log form where possible, with nn_ standing
 * for the log of zero. decode runs syndromes, Berlekamp-Massey, a Chien search and Forney's
 * formula, and writes back only when the corrected word has zero syndromes.
 */
#include "ScanComponent/hcode/ReedSolomon.h"

#include <algorithm>

namespace morvane::hcode {

ReedSolomon::ReedSolomon(int symbolBits, int fieldPoly, int firstRoot, int primitive, int roots, int padding) {
    if (symbolBits < 2 || symbolBits > 8)
        return;
    mm_ = symbolBits;
    nn_ = (1 << mm_) - 1;
    if (firstRoot < 0 || firstRoot >= (1 << mm_) || primitive <= 0 || primitive >= (1 << mm_) || roots <= 0 ||
        roots >= (1 << mm_) || padding < 0 || padding >= nn_ - roots)
        return;
    fcr_ = firstRoot;
    prim_ = primitive;
    roots_ = roots;
    pad_ = padding;

    // Log and antilog tables; A0 = nn_ stands for log(0).
    alphaTo_.assign(nn_ + 1, 0);
    indexOf_.assign(nn_ + 1, 0);
    indexOf_[0] = nn_;
    alphaTo_[nn_] = 0;
    int sr = 1;
    // The loop multiplies by x repeatedly and reduces by fieldPoly when the top bit overflows; a
    // primitive polynomial cycles through all nn_ nonzero values and returns to 1.
    for (int i = 0; i < nn_; ++i) {
        indexOf_[sr] = i;
        alphaTo_[i] = sr;
        sr <<= 1;
        if (sr & (1 << mm_))
            sr ^= fieldPoly;
        sr &= nn_;
    }
    if (sr != 1)
        return; // the field polynomial is not primitive
    // iprim: the inverse of the primitive element modulo nn_.
    for (iprim_ = 1; (iprim_ % prim_) != 0; iprim_ += nn_) {
    }
    iprim_ /= prim_;

    genpoly_.assign(roots_ + 1, 0);
    genpoly_[0] = 1;
    // The generator is multiplied by (x + alpha^root) once per root, with each root equal to prim
    // * (fcr + i).
    for (int i = 0, root = fcr_ * prim_; i < roots_; ++i, root += prim_) {
        genpoly_[i + 1] = 1;
        for (int j = i; j > 0; --j) {
            if (genpoly_[j] != 0)
                genpoly_[j] = genpoly_[j - 1] ^ alphaTo_[modnn(indexOf_[genpoly_[j]] + root)];
            else
                genpoly_[j] = genpoly_[j - 1];
        }
        genpoly_[0] = alphaTo_[modnn(indexOf_[genpoly_[0]] + root)];
    }
    // The coefficients are stored as logs, so encode can add exponents directly.
    for (auto& g : genpoly_)
        g = indexOf_[g];
    valid_ = true;
}

std::vector<uint8_t> ReedSolomon::encode(std::span<const uint8_t> data) const {
    std::vector<uint8_t> parity(roots_, 0);
    // Data of the wrong length, or an invalid code, returns all-zero parity.
    if (!valid_ || static_cast<int>(data.size()) != length() - roots_)
        return parity;
    for (uint8_t d : data) {
        // This is linear feedback division by the generator: the incoming symbol plus the leading
        // register gives the feedback, whose log is nn_ when it is zero.
        int feedback = indexOf_[(d & nn_) ^ parity[0]];
        if (feedback != nn_)
            for (int j = 1; j < roots_; ++j)
                parity[j] ^= alphaTo_[modnn(feedback + genpoly_[roots_ - j])];
        std::rotate(parity.begin(), parity.begin() + 1, parity.end());
        parity[roots_ - 1] = feedback != nn_ ? alphaTo_[modnn(feedback + genpoly_[0])] : 0;
    }
    return parity;
}

bool ReedSolomon::syndromes(std::span<const uint8_t> codeword, std::vector<int>& s) const {
    // Horner evaluation of the codeword at each root alpha^((fcr + i) * prim), starting from the
    // first (highest) symbol; the results are returned in log form.
    s.assign(roots_, codeword[0] & nn_);
    for (size_t j = 1; j < codeword.size(); ++j)
        for (int i = 0; i < roots_; ++i)
            s[i] = s[i] == 0 ? (codeword[j] & nn_)
                             : (codeword[j] & nn_) ^ alphaTo_[modnn(indexOf_[s[i]] + (fcr_ + i) * prim_)];
    bool any = false;
    for (auto& v : s) {
        any |= v != 0;
        v = indexOf_[v];
    }
    return any;
}

int ReedSolomon::decode(std::span<uint8_t> codeword) const {
    if (!valid_ || static_cast<int>(codeword.size()) != length())
        return -1;
    const int A0 = nn_;
    std::vector<int> s;
    if (!syndromes(codeword, s))
        return 0;

    // Berlekamp-Massey: the error locator polynomial lambda.
    std::vector<int> lambda(roots_ + 1, 0), b(roots_ + 1), t(roots_ + 1);
    lambda[0] = 1;
    for (int i = 0; i <= roots_; ++i)
        b[i] = indexOf_[lambda[i]];
    int el = 0;
    for (int r = 1; r <= roots_; ++r) {
        int discr = 0;
        for (int i = 0; i < r; ++i)
            if (lambda[i] != 0 && s[r - i - 1] != A0)
                discr ^= alphaTo_[modnn(indexOf_[lambda[i]] + s[r - i - 1])];
        discr = indexOf_[discr];
        // With a zero discrepancy, lambda stays as it is and b is only shifted by one power of x.
        if (discr == A0) {
            std::rotate(b.rbegin(), b.rbegin() + 1, b.rend());
            b[0] = A0;
            continue;
        }
        t[0] = lambda[0];
        for (int i = 0; i < roots_; ++i)
            t[i + 1] = b[i] != A0 ? lambda[i + 1] ^ alphaTo_[modnn(discr + b[i])] : lambda[i + 1];
        // When the register length must grow, b becomes the old lambda divided by the discrepancy.
        if (2 * el <= r - 1) {
            el = r - el;
            for (int i = 0; i <= roots_; ++i)
                b[i] = lambda[i] == 0 ? A0 : modnn(indexOf_[lambda[i]] - discr + nn_);
        } else {
            std::rotate(b.rbegin(), b.rbegin() + 1, b.rend());
            b[0] = A0;
        }
        lambda = t;
    }
    int degLambda = 0;
    for (int i = 0; i <= roots_; ++i) {
        lambda[i] = indexOf_[lambda[i]];
        if (lambda[i] != A0)
            degLambda = i;
    }
    // No locator, or more errors than roots / 2, is beyond the code.
    if (degLambda == 0 || 2 * degLambda > roots_)
        return -1;

    // Chien search for the roots of lambda.
    std::vector<int> reg(lambda), root, loc;
    for (int i = 1, k = iprim_ - 1; i <= nn_; ++i, k = modnn(k + iprim_)) {
        int q = 1;
        for (int j = degLambda; j > 0; --j)
            if (reg[j] != A0) {
                reg[j] = modnn(reg[j] + j);
                q ^= alphaTo_[reg[j]];
            }
        if (q != 0)
            continue;
        root.push_back(i);
        loc.push_back(k);
        // The search stops once it finds as many roots as the locator's degree; fewer roots means
        // the locator does not split, and decoding fails.
        if (static_cast<int>(root.size()) == degLambda)
            break;
    }
    if (static_cast<int>(root.size()) != degLambda)
        return -1;

    // The error evaluator omega = s * lambda mod x^roots.
    const int degOmega = degLambda - 1;
    std::vector<int> omega(degOmega + 1);
    for (int i = 0; i <= degOmega; ++i) {
        int tmp = 0;
        for (int j = i; j >= 0; --j)
            if (s[i - j] != A0 && lambda[j] != A0)
                tmp ^= alphaTo_[modnn(s[i - j] + lambda[j])];
        omega[i] = indexOf_[tmp];
    }

    // Forney: the error values. A location in the shortened (absent) symbols, or a zero
    // denominator, means the errors are beyond the code; nothing is written then.
    std::vector<uint8_t> fixed(codeword.begin(), codeword.end());
    for (int j = static_cast<int>(root.size()) - 1; j >= 0; --j) {
        int num1 = 0;
        for (int i = degOmega; i >= 0; --i)
            if (omega[i] != A0)
                num1 ^= alphaTo_[modnn(omega[i] + i * root[j])];
        // num2 is the factor alpha^(root * (fcr - 1)) that Forney's formula needs when the first
        // root is not alpha^1.
        int num2 = alphaTo_[modnn(root[j] * (fcr_ - 1) + nn_)];
        int den = 0;
        // The denominator is the formal derivative of lambda at the root; in characteristic 2 only
        // the odd-degree terms survive.
        for (int i = std::min(degLambda, roots_ - 1) & ~1; i >= 0; i -= 2)
            if (lambda[i + 1] != A0)
                den ^= alphaTo_[modnn(lambda[i + 1] + i * root[j])];
        if (den == 0 || loc[j] < pad_)
            return -1;
        if (num1 != 0)
            fixed[loc[j] - pad_] ^= alphaTo_[modnn(indexOf_[num1] + indexOf_[num2] + nn_ - indexOf_[den])];
    }
    // A correction that does not leave a codeword behind is a miscorrection.
    if (syndromes(fixed, s))
        return -1;
    std::copy(fixed.begin(), fixed.end(), codeword.begin());
    return degLambda;
}

} // namespace morvane::hcode
