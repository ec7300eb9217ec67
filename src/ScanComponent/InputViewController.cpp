/*
 * Holds a hand-typed barcode as UTF-8 text. shouldChangeCharacters checks and applies each
 * keystroke, then refreshes the count label and the search button's colour. searchClick checks the
 * text before handing it to openResultPage as a one-dimensional code.
 */
#include "ScanComponent/InputViewController.h"

#include "platform/Environment.h"
#include "platform/Text.h"
#include "services/Statistics.h"

#include <algorithm>

namespace morvane {

namespace {
const char* const kTitle = "温馨提示";

// Byte offset of the character at `index` (UTF-8), clamped to the end.
size_t byteOffset(const std::string& s, size_t index) {
    size_t i = 0;
    // Each step passes one lead byte and its continuation bytes (10xxxxxx). For "a中b" and index 2
    // this gives 4, the byte where "b" starts.
    while (i < s.size() && index > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
        --index;
    }
    return i;
}

size_t characterCount(const std::string& s) {
    // Counts the bytes that are not continuation bytes, one per character, so "a中b" gives 3.
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
} // namespace

bool InputViewController::shouldChangeCharacters(size_t location, size_t length, const std::string& replacement) {
    int n = static_cast<int>(inputTextField.size());
    // The estimate takes the current byte count, plus one for a non-blank replacement or minus one
    // for a blank one (a deletion passes "").
    n += text::trimWhitespace(replacement).empty() ? -1 : 1;
    // From 14 bytes, inserting "5" (length 0) makes n 15, so the edit is refused. An edit that
    // replaces exactly one character always gets past this check.
    if (n >= kLimit && length != 1)
        return false;
    const size_t from = byteOffset(inputTextField, location);
    const size_t to = byteOffset(inputTextField, location + length);
    inputTextField.replace(from, to - from, replacement);
    // The label shows the estimate n, not a recount of the edited text.
    inputLabel = "已输入" + std::to_string(n) + "位";
    btnTitleColor();
    return true;
}

void InputViewController::btnTitleColor() {
    inputButtonWhite = !inputTextField.empty();
}

void InputViewController::searchClick() {
    btnTitleColor();
    inputText = inputTextField;
    std::string digits = inputText;
    // Spaces are dropped only for the checks; the text handed on still has them.
    digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
    if (digits.empty()) {
        env().ui().notice(kTitle, "手动输码不能为空");
        return;
    }
    // The minimum counts characters, not bytes.
    if (characterCount(digits) < static_cast<size_t>(kMinimumLength)) {
        env().ui().notice(kTitle, "条码的长度不能小于8位");
        return;
    }
    Statistics::shared().PostActionStat(1);
    if (openResultPage)
        openResultPage("onedcode", inputText, true);
}

void InputViewController::backClick() {
    env().ui().dismiss();
    env().ui().selectTab(1);
}

} // namespace morvane
