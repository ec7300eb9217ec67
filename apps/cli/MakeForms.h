#pragma once
// The content forms of "make" driven from options: the options of each kind, and a form
// filled from them. "edit-code" fills the same forms in editing mode.
#include "CliContext.h"

#include "create/GenerateQRForm.h"
#include "platform/Ui.h"

#include <memory>
#include <string>
#include <vector>

namespace morvane::cli {

struct MakeOptions {
    std::string output;
    bool save = false;
    // Form fields (each kind uses its own).
    std::string text, url, name, company, position, tel, email, weibo, address, noteKind, note, message;
    std::string title, startDate, startTime, endDate, endTime, place, description;
    bool allDay = false;
};

// Each kind with its form fields as options: the names CLI11 takes ("text,--text" also
// reads the text as a positional), the field they fill and the help line. The kinds are
// in the order of the kind list's rows.
struct MakeField {
    const char* names;
    std::string MakeOptions::*field;
    const char* description;
};
struct MakeKind {
    const char* name;
    const char* description;
    std::vector<MakeField> fields;
};
const std::vector<MakeKind>& makeKinds();
// The row of a kind name ("text", "url", "card", ...) in the kind list, or -1.
int makeKindRow(const std::string& name);

// Adds the options of `kind`'s fields to `cmd`.
void addFormOptions(CLI::App* cmd, const MakeKind& kind, MakeOptions& o);

// Fills `form` (of kind `kind`) from the options: every field, or with `givenOnly` only
// the fields whose option was given (the rest keep what the form holds). False after a
// usage failure, which is reported.
bool fillForm(GenerateQRForm& form, const std::string& kind, const MakeOptions& o, CliContext& ctx, bool givenOnly);

} // namespace morvane::cli
