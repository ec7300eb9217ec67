#pragma once
#include <string>

namespace morvane {

// The character set of code text that carries no marker: UTF-8, GB18030 (Chinese) or
// Shift_JIS (Japanese). The same bytes are very often valid in both, above
// all half-width katakana, whose single bytes pair up into ordinary GB2312 hanzi. Each
// reading gets the log-likelihood of a small model of its language: the hanzi reading by
// how common its characters are (a ranked table of everyday hanzi), the Japanese reading
// by how plausible its kana are (voicing marks, long vowels and small kana only where
// words put them); Chinese keeps a head start, since most of these codes are Chinese.
class ByteTextCharset {
public:
    // "UTF-8", "GB18030" or "Shift_JIS". Valid UTF-8 is UTF-8, unless it is only a few
    // lone non-Latin letters while its GB18030 reading is common hanzi. Otherwise bytes
    // valid in only one of GB18030 and Shift_JIS get that one; in neither, "GB18030".
    static std::string guess(const std::string& bytes);

    // The two scores (natural logarithms, higher is likelier) for tests and tuning;
    // nothing-like values (-1e9) for bytes that are not valid in that character set.
    static double chineseScore(const std::string& bytes);
    static double japaneseScore(const std::string& bytes);
};

} // namespace morvane
